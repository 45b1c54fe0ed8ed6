/*
 * Builds a page of three charts at the end of the summary report and converts the report's data
 * into chart series. The constructor lays out the page once, hidden, and gives each chart a
 * function as its source instead of ready data. Definir later supplies the monthly data and shows
 * the page, or hides it again. The bracket chart reads the summary's own dataset, while the other
 * two depend on the pointer set by Definir and yield empty data while it is null.
 */
#include "reporting/GraficosResumo.h"

#include "platform/app/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/report/DisplayMask.h"
#include "platform/report/Region.h"
#include "platform/report/Report.h"
#include "reporting/DadosGraficos.h"
#include "reporting/DadosSintetico.h"

const QString GraficosResumo::TituloPrazo = QStringLiteral("Abate e Compras por Prazo de Pagamento");
const QString GraficosResumo::TituloArroba = QStringLiteral("Abate: Valor por @ por Espécie - 12 meses");
const QString GraficosResumo::TituloCompras = QStringLiteral("Compras: Valor por Mês - 12 meses");
const QString GraficosResumo::UnidadeValor = QStringLiteral("R$");
const QString GraficosResumo::UnidadeArroba = QStringLiteral("R$/@");

namespace {

const QString kValor = QStringLiteral("#,0.00;-#,0.00");
const QString kInteiro = QStringLiteral("#,0;-#,0");

// The page's body, in millimetres: three blocks of a title bar and a chart.
// Taller than what is left of a page below the bracket table, and no taller
// than a page's body (A4 portrait less margins, page header and footer).
constexpr double kAlturaPagina = 250;
// A block is the 5 mm bar, a 1 mm gap and the 74 mm chart, with 4 mm left before the next one. The
// third block starts at 168, so its chart ends at 248, inside the page's 250. A change to one of
// these heights has to keep that sum within the page.
constexpr double kAlturaBloco = 84;
constexpr double kAlturaBarra = 5;
constexpr double kAlturaGrafico = 74;

QString Formatar(const QString& mascara, double valor)
{
    return trep::formatMask(mascara, valor, tapp::FormatSettings::process());
}

double Numero(const tdb::DataSet& ds, int linha, const char* campo)
{
    return ds.value(linha, ds.fieldIndex(QString::fromLatin1(campo))).toDouble();
}

// A bracket's share as its bar's text. A share the split rounds to 0 % while
// its bar stands shows as "<1%": "0%" over a visible bar reads as nothing.
QString TextoParticipacao(double valor, double percentual)
{
    // A value above zero with a share of 0.4 prints "<1%", while a bracket without value falls
    // through and prints "0%".
    if (valor > 0 && percentual < 0.5)
        return QStringLiteral("<1%");
    return Formatar(kInteiro, percentual) + QLatin1Char('%');
}

QColor CorEspecie(size_t i)
{
    // Black and greys as the report prints, with the window's navy and two
    // dark tones so that six kinds stay apart.
    static const QColor cores[] = {Qt::black,          QColor(0, 0, 128),   QColor(128, 128, 128),
                                   QColor(128, 0, 0), QColor(0, 100, 0),   QColor(176, 176, 176)};
    // The colours repeat after the sixth: a seventh kind would be black like the first.
    return cores[i % std::size(cores)];
}

// A black bar across the page with a white bold caption, as the report's
// sections have.
void BarraTitulo(trep::Container& destino, double topo, double largura, const QString& texto)
{
    destino.addShape({0, topo, largura, kAlturaBarra}, Qt::black);
    destino.addLabel({2, topo + 0.6, largura - 4, 4}, texto, trep::Font::arial(10).bold().colored(Qt::white));
}

} // namespace

QColor GraficosResumo::CorAbate() { return Qt::black; }
QColor GraficosResumo::CorCompras() { return QColor(128, 128, 128); }

trep::ChartData GraficoPrazo(const tdb::DataSet& resumo)
{
    trep::ChartData data;
    trep::ChartSeries abate{QStringLiteral("Abate"), GraficosResumo::CorAbate(), {}, {}};
    trep::ChartSeries compra{QStringLiteral("Compra"), GraficosResumo::CorCompras(), {}, {}};
    const int descricao = resumo.fieldIndex(QStringLiteral("DESCRICAO"));
    // Each row adds one category and one value and label to both series, so the same index means
    // the same bracket throughout. Rows are taken in the dataset's order, including one for terms
    // outside the brackets if the split has it.
    for (int linha = 0; linha < resumo.rowCount(); ++linha) {
        data.categories << resumo.value(linha, descricao).toString();
        abate.values.push_back(Numero(resumo, linha, "VALOR_ABATE"));
        abate.labels << TextoParticipacao(Numero(resumo, linha, "VALOR_ABATE"), Numero(resumo, linha, "PERCENTUAL_ABATE"));
        compra.values.push_back(Numero(resumo, linha, "VALOR_COMPRA"));
        compra.labels << TextoParticipacao(Numero(resumo, linha, "VALOR_COMPRA"), Numero(resumo, linha, "PERCENTUAL_COMPRA"));
    }
    data.series = {abate, compra};
    return data;
}

trep::ChartData GraficoArroba(const DadosGraficos& graficos)
{
    trep::ChartData data;
    data.categories = graficos.Meses();
    const std::vector<DadosGraficos::Especie> especies = graficos.ValorArrobaPorEspecie();
    for (size_t i = 0; i < especies.size(); ++i) {
        trep::ChartSeries serie{especies[i].descricao, CorEspecie(i), {}, {}};
        // Index of the latest month that holds a value, -1 while none does.
        int ultimo = -1;
        for (int mes = 0; mes < DadosGraficos::kMeses; ++mes) {
            // A month without a value is still added, as an empty entry, so that the points stay
            // in step with the month names. The test below asks whether a value is present, not
            // whether it differs from zero.
            serie.values.push_back(especies[i].valorArroba[static_cast<size_t>(mes)]);
            serie.labels << QString();
            if (serie.values.back())
                ultimo = mes;
        }
        // Only this label is filled in. With values in months 0, 3 and 7, the text goes over month
        // 7; a kind without values keeps all its labels empty.
        if (ultimo >= 0)
            serie.labels[ultimo] = Formatar(kValor, *serie.values[static_cast<size_t>(ultimo)]);
        data.series.push_back(serie);
    }
    return data;
}

trep::ChartData GraficoCompras(const DadosGraficos& graficos)
{
    trep::ChartData data;
    data.categories = graficos.Meses();
    trep::ChartSeries compras{QString(), GraficosResumo::CorCompras(), {}, {}};
    for (double valor : graficos.ValorCompraPorMes()) {
        compras.values.push_back(valor);
        compras.labels << Formatar(kInteiro, valor);
    }
    data.series = {compras};
    return data;
}

GraficosResumo::GraficosResumo(trep::Report& relatorio, const DadosSintetico& dados) : m_dados(dados)
{
    trep::ReportDefinition& def = relatorio.definition();
    const double largura = def.page().printableWidthMm();
    trep::Band& sumario = def.body().summary();
    // Below everything the summary band holds already.
    double topo = sumario.height();
    // The band's set height may be less than what its components reach, so the page starts below
    // the lower of the two. For this to hold, the other components of the band must be in place
    // before this object is constructed.
    for (const auto& c : sumario.components())
        topo = std::max(topo, c->bottom());
    m_pagina = &sumario.addRegion({0, topo, largura, kAlturaPagina});
    m_pagina->setName(QStringLiteral("rgGraficos"));
    m_pagina->setVisible(false);

    const struct {
        const QString& titulo;
        trep::Chart::Style estilo;
        QString mascaraEixo;
        QString unidade;
        // Evaluated when a chart asks for its data, so a pointer set by Definir after construction
        // is seen. The functions capture this object, which therefore has to stay at its address
        // and live as long as the charts may call them.
        std::function<trep::ChartData()> dados;
    } blocos[] = {
        {TituloPrazo, trep::Chart::Style::Bars, kInteiro, UnidadeValor,
         [this] { return GraficoPrazo(m_dados.Q_ResumoPorPrazoPagamento); }},
        {TituloArroba, trep::Chart::Style::Lines, kValor, UnidadeArroba,
         [this] { return m_graficos ? GraficoArroba(*m_graficos) : trep::ChartData(); }},
        {TituloCompras, trep::Chart::Style::Bars, kInteiro, UnidadeValor,
         [this] { return m_graficos ? GraficoCompras(*m_graficos) : trep::ChartData(); }},
    };
    double y = 0;
    for (const auto& b : blocos) {
        BarraTitulo(*m_pagina, y, largura, b.titulo);
        // The bars lie at 0, 84 and 168 and their charts at 6, 90 and 174, measured from the top
        // of the region.
        m_pagina->addChart({0, y + kAlturaBarra + 1, largura, kAlturaGrafico}, b.estilo)
            .setAxisMask(b.mascaraEixo)
            .setAxisTitle(b.unidade)
            .setSource(b.dados);
        y += kAlturaBloco;
    }
}

void GraficosResumo::Definir(const DadosGraficos* graficos)
{
    // The pointer is kept, not the data: the object behind it must live until the report has been
    // produced or another call replaces it.
    m_graficos = graficos;
    m_pagina->setVisible(graficos != nullptr);
}

// The region's visibility is the only record of whether the page is on.
bool GraficosResumo::ativo() const { return m_pagina->isVisible(); }
