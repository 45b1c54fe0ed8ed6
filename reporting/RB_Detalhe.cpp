/*
 * Lays out, once, the portrait page behind one line of the summary: a page header, a title that
 * doubles as a link, and two tables stacked in the detail band, each in a region of its own. The
 * constructor ties the pipelines to the datasets of `dados` and builds the bands; whether a table
 * shows is decided only when the detail band prints. Definir then sets the link for the line at
 * hand. Both tables come from one helper, Tabela, driven by a column grid that fixes the place,
 * mask and alignment of headings, rows and totals alike.
 */
#include "reporting/RB_Detalhe.h"

#include "platform/report/Memo.h"
#include "platform/report/Region.h"
#include "platform/report/SubReport.h"
#include "reporting/DadosDetalhe.h"
#include "reporting/GradeColunas.h"

const QString RB_Detalhe::Titulo = QStringLiteral("Detalhe do Sintético");

namespace {

const QString kData = QStringLiteral("DD/MM/YYYY");
const QString kInteiro = QStringLiteral("#,0;-#,0");
const QString kPeso = QStringLiteral("#,0.000;-#,0.000");
const QString kValor = QStringLiteral("#,0.00;-#,0.00");

constexpr trep::Align kDireita = trep::Align::Right;
constexpr trep::Align kEsquerda = trep::Align::Left;
constexpr trep::Align kCentro = trep::Align::Center;

// These fonts are built at program start, in no fixed order against other source files, so an
// RB_Detalhe must not be a global object elsewhere.
const trep::Font kTexto6 = trep::Font::arial(6);
const trep::Font kTitulo6 = trep::Font::arial(6).bold();
const trep::Font kTotal8 = trep::Font::arial(8).bold();
const trep::Font kLink = trep::Font::arial(9).bold().colored(QColor(0, 70, 160));
const trep::Font kSemLink = trep::Font::arial(8).italic();

// The text box ends at 0.35 + 2.6 = 2.95 mm, just inside the 3 mm row; a larger font needs all
// three values changed together.
constexpr double kLinha = 3.0;
constexpr double kTopoTexto = 0.35;
constexpr double kAlturaTexto = 2.6;

double LarguraUtil()
{
    return trep::PageSetup::a4Portrait().printableWidthMm();
}

// The lots: 197 mm across the portrait page. Document numbers print as
// they stand, without thousands points.
GradeColunas GradeAbate()
{
    return GradeColunas({
        {"Data Lote", "DATA", 14, kData, kCentro},
        {"Abate", "DATA_ABATE", 14, kData, kCentro},
        {"Ordem", "NUMERO_ORDEM", 11, QString(), kDireita},
        {"Lote", "NUMERO_LOTE", 8, QString(), kDireita},
        {"Acerto", "ID_ACERTO", 11, QString(), kDireita},
        {"Fornecedor", "FORNECEDOR", 48.3, QString(), kEsquerda},
        {"Prazo", "PRAZO_MEDIO", 9, kInteiro, kDireita},
        {"Cabeças", "CABECAS", 12, kInteiro, kDireita},
        {"Peso Vivo", "PESO_VIVO", 18, kPeso, kDireita},
        {"Peso Morto", "PESO_MORTO", 18, kPeso, kDireita},
        {"Valor", "VALOR", 22, kValor, kDireita},
        {"%", "PERCENTUAL", 12, kValor, kDireita},
    });
}

// The widths add up to 197.3 mm, as in GradeAbate. Both grids end in columns of 22 and 12 mm, so
// VALOR starts at 163.3 mm in each and the figures line up down the page.
GradeColunas GradeCompras()
{
    return GradeColunas({
        {"Recepção", "DATA_RECEPCAO", 14, kData, kCentro},
        {"Nota", "NUMERO_NOTA_ENTRADA", 14, QString(), kDireita},
        {"Fornecedor", "FORNECEDOR", 40.3, QString(), kEsquerda},
        {"Produto", "CODIGO_PRODUTO", 10, QString(), kDireita},
        {QString(), "DESCRICAO_PRODUTO", 40, QString(), kEsquerda, true},
        {"Prazo", "PRAZO_MEDIO", 9, kInteiro, kDireita},
        {"Quantidade", "QTDE_NOTA", 14, kInteiro, kDireita},
        {"Peso", "PESO_NOTA", 22, kPeso, kDireita},
        {"Valor", "VALOR", 22, kValor, kDireita},
        {"%", "PERCENTUAL", 12, kValor, kDireita},
    });
}

// Returns the bar alone. The caption is a separate label, inset 2 mm on both sides, and does not
// follow the bar when that is hidden or moved.
trep::Shape& BarraTitulo(trep::Container& destino, double topo, double largura, const QString& texto)
{
    trep::Shape& barra = destino.addShape({0, topo, largura, 5}, Qt::black);
    destino.addLabel({2, topo + 0.6, largura - 4, 4}, texto, trep::Font::arial(10).bold().colored(Qt::white));
    return barra;
}

// A table: its bar and headings, printed again at the top of every page its
// lines run onto, one ruled row per line and the totals. The texts of the
// `quebram` columns wrap at words and the row grows to hold them.
void Tabela(trep::Region& regiao, const DataSetPipeline& pipeline, const GradeColunas& grade, const QString& barra,
            const QStringList& somas, const QStringList& quebram)
{
    // The subreport keeps the pipeline's address, so the pipeline has to be a member that outlives
    // the layout, not a local.
    trep::ReportBody& corpo = regiao.addSubReport({0, 0, grade.largura(), 1}, &pipeline).body();

    trep::Band& titulo = corpo.title();
    constexpr double topoTitulos = 6;
    // The bar runs from 1 to 6 mm, where the heading row begins; 3.6 mm of headings make the band
    // 9.6 mm high, with the lower rule at 9.4 so that it stays inside.
    titulo.setHeight(topoTitulos + 3.6);
    BarraTitulo(titulo, 1, grade.largura(), barra);
    titulo.addHLine(0, topoTitulos, grade.largura(), GradeColunas::PesoRegra);
    grade.titulos(titulo, topoTitulos + 0.5, kAlturaTexto, kTitulo6);
    grade.regras(titulo, topoTitulos, 3.6);
    titulo.addHLine(0, topoTitulos + 3.4, grade.largura(), GradeColunas::PesoRegra);
    corpo.setReprintTitleOnNewPage(true);

    trep::Band& detalhe = corpo.detail();
    detalhe.setHeight(kLinha);
    for (int i = 0; i < grade.quantidade(); ++i) {
        const ColunaRelatorio& c = grade.coluna(i);
        // A memo is given no mask, so `quebram` suits text columns only; a number or date listed
        // there would lose its format.
        if (quebram.contains(c.campo))
            detalhe.addMemo(grade.celula(i, kTopoTexto, kAlturaTexto), c.campo, kTexto6).setAlignment(c.alinhamento);
        else
            grade.campo(detalhe, i, c.campo, kTopoTexto, kAlturaTexto, kTexto6);
    }
    // The last argument makes the column rules follow the band; without it they would stop at 3 mm
    // beside a row that has grown for a wrapped name.
    grade.regras(detalhe, 0, kLinha, true);

    trep::Band& total = corpo.summary();
    constexpr double altura = 4.2;
    total.setHeight(altura);
    total.addHLine(0, 0, grade.largura(), GradeColunas::PesoRegra);
    total.addLabel(grade.celula(0, 0.4, 3.6), QStringLiteral("Total"), kTotal8);
    // The sums are 6 points beside an 8-point caption, so their top is worked out from the
    // caption's top and both fonts instead of repeating 0.4.
    const double topo = MesmaBase(0.4, kTotal8, kTitulo6);
    // Each name in `somas` must also be a column of the grid, since place, alignment and mask are
    // looked up through its index.
    for (const QString& campo : somas) {
        const int i = grade.indice(campo);
        total.addDBCalc(grade.celula(i, topo, kAlturaTexto), trep::CalcFunction::Sum, campo, kTitulo6,
                        grade.coluna(i).alinhamento, grade.coluna(i).mascara);
    }
    grade.regras(total, 0, altura);
    total.addHLine(0, altura - 0.2, grade.largura(), GradeColunas::PesoRegra);
}

} // namespace

// The pipelines are declared before m_report, so they are built first and destroyed last; the
// report holds their addresses, and that order must stay. The Montar methods fill in the pointers
// that Definir and the print callback use later.
RB_Detalhe::RB_Detalhe(DadosDetalhe& dados)
    : m_dados(dados)
    , ppCabecalho(dados.Q_Cabecalho, QStringLiteral("ppCabecalho"))
    , ppAbate(dados.Q_DetalheAbate, QStringLiteral("ppDetalheAbate"))
    , ppCompras(dados.Q_DetalheCompras, QStringLiteral("ppDetalheCompras"))
{
    trep::ReportDefinition& def = m_report.definition();
    def.page() = trep::PageSetup::a4Portrait();
    def.setTitle(Titulo);
    def.body().setPipeline(&ppCabecalho);
    m_report.setAllowPrintToFile(true);
    MontarCabecalho();
    MontarLink();

    // The purchases move up when the page has no slaughter.
    trep::Band& detalhe = def.body().detail();
    // The regions start at 0 and 7 mm and are 6 mm high, which leaves 1 mm between them and ends
    // at 13.
    detalhe.setHeight(13);
    m_regiaoAbate = &detalhe.addRegion({0, 0, LarguraUtil(), 6});
    MontarAbate(*m_regiaoAbate);
    m_regiaoCompras = &detalhe.addRegion({0, 7, LarguraUtil(), 6});
    MontarCompras(*m_regiaoCompras);
    // Runs at print time, so the datasets are tested as they stand then, not as they were at
    // construction. The captured `this` stays valid because the class cannot be copied.
    detalhe.setBeforePrint([this] {
        m_regiaoAbate->setVisible(!m_dados.Q_DetalheAbate.isEmpty());
        m_regiaoCompras->setVisible(!m_dados.Q_DetalheCompras.isEmpty());
    });
    MontarRodape();
}

// Text, font and link are all set on each call, so nothing of the line drilled before remains.
// Call it before laying out the report: until then the label is empty.
void RB_Detalhe::Definir(const VinculoAnalitico& vinculo, const QString& textoAnalitico,
                         const QString& textoSemAnalitico)
{
    const bool analitico = TemAnalitico(vinculo);
    m_analitico->setText(analitico ? textoAnalitico : textoSemAnalitico);
    m_analitico->setFont(analitico ? kLink : kSemLink);
    // The link sits on the whole title band, not just on the label. An empty QVariant takes away
    // the link of an earlier call when the line has no analytical report.
    m_report.definition().body().title().setLink(analitico ? QVariant::fromValue(PedidoAnalitico{vinculo}) : QVariant());
}

void RB_Detalhe::MontarCabecalho()
{
    const double w = LarguraUtil();
    const trep::Font italico = trep::Font::arial(8).italic();
    trep::Band& cabecalho = m_report.definition().pageHeader();
    cabecalho.setHeight(23);
    cabecalho.addLabel({0, 0, w, 7}, Titulo, trep::Font::arial(14).bold(), kDireita).setAutoSize(true);
    cabecalho.addHLine(0, 7.6, w);
    cabecalho.addLabel({0, 8.6, 14, 3.6}, QStringLiteral("Empresa:"), italico);
    cabecalho.addDBText({14, 8.6, w - 14, 3.6}, QStringLiteral("P_EMPRESA"), italico);
    cabecalho.addLabel({0, 12.6, 14, 3.6}, QStringLiteral("Período:"), italico);
    cabecalho.addDBText({14, 12.6, 60, 3.6}, QStringLiteral("P_PERIODO"), italico);
    cabecalho.addDBText({0, 16.6, w, 4}, QStringLiteral("P_LINHA"), trep::Font::arial(9).bold());
    cabecalho.addHLine(0, 21.4, w);
}

// The first page's title: the way on to the analytical report.
void RB_Detalhe::MontarLink()
{
    trep::Band& titulo = m_report.definition().body().title();
    titulo.setHeight(6);
    m_analitico = &titulo.addLabel({0, 1, LarguraUtil(), 4}, QString(), kLink);
}

// PRAZO_MEDIO gets no total, since adding up averages does not give an average. FORNECEDOR is the
// one column that wraps here.
void RB_Detalhe::MontarAbate(trep::Region& regiao)
{
    Tabela(regiao, ppAbate, GradeAbate(), QStringLiteral("Abate"),
           {"CABECAS", "PESO_VIVO", "PESO_MORTO", "VALOR", "PERCENTUAL"}, {"FORNECEDOR"});
}

void RB_Detalhe::MontarCompras(trep::Region& regiao)
{
    Tabela(regiao, ppCompras, GradeCompras(), QStringLiteral("Compras"), {"QTDE_NOTA", "PESO_NOTA", "VALOR", "PERCENTUAL"},
           {"FORNECEDOR", "DESCRICAO_PRODUTO"});
}

void RB_Detalhe::MontarRodape()
{
    const double w = LarguraUtil();
    const trep::Font f8 = trep::Font::arial(8);
    trep::Band& rodape = m_report.definition().pageFooter();
    rodape.setHeight(6);
    rodape.addHLine(0, 0.5, w, GradeColunas::PesoRegra);
    rodape.addLabel({0, 1.6, 13, 3.8}, QStringLiteral("Emissão:"), f8);
    rodape.addSystemVariable({13, 1.6, 40, 3.8}, trep::SystemValue::PrintDateTime, f8);
    rodape.addSystemVariable({w - 40, 1.6, 40, 3.8}, trep::SystemValue::PageNofM, f8, kDireita);
}
