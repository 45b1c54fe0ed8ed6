#pragma once
#include "platform/report/Component.h"
#include "platform/report/Font.h"

#include <QRectF>
#include <QString>

#include <vector>

namespace trep {
class Band;
class Container;
class DBText;
} // namespace trep

// One column of a report table: heading, field, width in millimetres,
// display mask and alignment. A column joined to the one before it shares its
// heading and has no rule between them (a code followed by its name).
struct ColunaRelatorio {
    QString titulo;
    QString campo;
    double largura = 0;
    QString mascara;
    trep::Align alinhamento = trep::Align::Left;
    bool juntaAnterior = false;
};

// The columns of a table laid side by side from a left edge: where each cell
// lies, and the headings, detail fields and column rules that follow them.
// Texts keep a small gap from the rules so that a number never touches one.
class GradeColunas {
public:
    static constexpr double Recuo = 0.8;

    GradeColunas(std::vector<ColunaRelatorio> colunas, double esquerda = 0);

    int quantidade() const { return static_cast<int>(m_colunas.size()); }
    const ColunaRelatorio& coluna(int i) const { return m_colunas.at(static_cast<size_t>(i)); }
    // Index of the column of a field; throws std::out_of_range when none.
    int indice(const QString& campo) const;

    double esquerda() const { return m_esquerda; }
    double largura() const;
    double inicio(int i) const { return m_inicios.at(static_cast<size_t>(i)); }
    double fim(int i) const { return inicio(i) + coluna(i).largura; }

    // The text frame of a cell, or of the cells from `primeira` to `ultima`.
    QRectF celula(int i, double topo, double altura) const { return celulas(i, i, topo, altura); }
    QRectF celulas(int primeira, int ultima, double topo, double altura) const;

    // Every column's heading, one line, centred over its column and the
    // columns joined to it.
    void titulos(trep::Container& destino, double topo, double altura, const trep::Font& fonte) const;
    // Every column's field; returns them in column order for later tuning.
    std::vector<trep::DBText*> campos(trep::Container& destino, double topo, double altura,
                                      const trep::Font& fonte) const;
    // The field of one column in another band (a total under its column).
    trep::DBText& campo(trep::Container& destino, int i, const QString& campo, double topo, double altura,
                        const trep::Font& fonte) const;

    // Vertical rules at the table's edges and between the columns that are
    // not joined. Those of a growing band follow its printed height.
    void regras(trep::Container& destino, double topo, double altura, bool acompanhaBanda = false) const;
    // The rule on the left of column i (i == quantidade(): the right edge).
    void regra(trep::Container& destino, int i, double topo, double altura, bool acompanhaBanda = false) const;

    static constexpr double PesoRegra = 0.5;

private:
    std::vector<ColunaRelatorio> m_colunas;
    std::vector<double> m_inicios;
    double m_esquerda;
};

// Where a smaller font's text must start so that it sits on the baseline of a
// larger font's text starting at `topo` (a caption beside its figures).
double MesmaBase(double topo, const trep::Font& maior, const trep::Font& menor);
