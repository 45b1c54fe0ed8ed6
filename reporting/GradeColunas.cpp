/*
 * Turns a list of column widths into positions and draws a report table's headings, fields and
 * rules from them. The constructor works out the left edges once, and the drawing methods take
 * their places from those edges, so the parts line up even when they go into different bands. The
 * components belong to the container passed in; the grid keeps no link to them.
 */
#include "reporting/GradeColunas.h"

#include "platform/report/Container.h"
#include "platform/report/FontMeasure.h"

#include <stdexcept>

GradeColunas::GradeColunas(std::vector<ColunaRelatorio> colunas, double esquerda)
    : m_colunas(std::move(colunas)), m_esquerda(esquerda)
{
    // Widths of 20 and 30 from a left edge of 5 give starts of 5 and 25. The end of the last
    // column, 55, is not stored: fim() computes it.
    double x = esquerda;
    for (const ColunaRelatorio& c : m_colunas) {
        m_inicios.push_back(x);
        x += c.largura;
    }
}

int GradeColunas::indice(const QString& campo) const
{
    for (int i = 0; i < quantidade(); ++i)
        if (coluna(i).campo == campo)
            return i;
    throw std::out_of_range("no column for field " + campo.toStdString());
}

double GradeColunas::largura() const
{
    return m_colunas.empty() ? 0 : fim(quantidade() - 1) - m_esquerda;
}

QRectF GradeColunas::celulas(int primeira, int ultima, double topo, double altura) const
{
    // The gap comes off both sides, so a column of 20 mm leaves 18.4 mm for its text.
    const double x = inicio(primeira) + Recuo;
    return QRectF(x, topo, fim(ultima) - Recuo - x, altura);
}

void GradeColunas::titulos(trep::Container& destino, double topo, double altura, const trep::Font& fonte) const
{
    for (int i = 0; i < quantidade(); ++i) {
        if (coluna(i).juntaAnterior || coluna(i).titulo.isEmpty())
            continue;
        int ultima = i;
        while (ultima + 1 < quantidade() && coluna(ultima + 1).juntaAnterior)
            ++ultima;
        destino.addLabel(celulas(i, ultima, topo, altura), coluna(i).titulo, fonte, trep::Align::Center);
    }
}

std::vector<trep::DBText*> GradeColunas::campos(trep::Container& destino, double topo, double altura,
                                                const trep::Font& fonte) const
{
    std::vector<trep::DBText*> criados;
    for (int i = 0; i < quantidade(); ++i)
        criados.push_back(&campo(destino, i, coluna(i).campo, topo, altura, fonte));
    return criados;
}

trep::DBText& GradeColunas::campo(trep::Container& destino, int i, const QString& campo, double topo,
                                  double altura, const trep::Font& fonte) const
{
    const ColunaRelatorio& c = coluna(i);
    return destino.addDBText(celula(i, topo, altura), campo, fonte, c.alinhamento, c.mascara);
}

void GradeColunas::regras(trep::Container& destino, double topo, double altura, bool acompanhaBanda) const
{
    // The extra pass at quantidade() draws the right edge. Its test must come first, since
    // coluna(i) would throw for that index.
    for (int i = 0; i <= quantidade(); ++i)
        if (i == quantidade() || !coluna(i).juntaAnterior)
            regra(destino, i, topo, altura, acompanhaBanda);
}

void GradeColunas::regra(trep::Container& destino, int i, double topo, double altura, bool acompanhaBanda) const
{
    // A rule is drawn inside its frame: the right edge's frame ends at the edge.
    const double espessura = PesoRegra * 25.4 / 72.0;
    const double x = i < quantidade() ? inicio(i) : fim(quantidade() - 1) - espessura;
    destino.addVLine(x, topo, altura, PesoRegra).setStretchWithBand(acompanhaBanda);
}

double MesmaBase(double topo, const trep::Font& maior, const trep::Font& menor)
{
    // With ascents of 4 mm and 3 mm the smaller text starts 1 mm lower, which puts both baselines
    // at topo + 4.
    return topo + trep::FontMeasure(maior).ascentMm() - trep::FontMeasure(menor).ascentMm();
}
