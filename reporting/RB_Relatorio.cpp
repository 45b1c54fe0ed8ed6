/*
 * Lays out, once, the portrait summary report over the datasets of `dados`. The body runs over
 * Q_Relatorio but prints no rows of its own: the company's group header carries the slaughter and
 * purchase tables as subreports, and the body's summary band carries the table of payment terms.
 * The three tables share the grid helpers, which keep headings, rows and totals in the same
 * columns. Callbacks do the rest at print time: one hides sections without rows, the others give
 * each table row its link to the analytical lines.
 */
#include "reporting/RB_Relatorio.h"

#include "platform/report/Region.h"
#include "platform/report/SubReport.h"
#include "reporting/DadosSintetico.h"
#include "reporting/DetalheResumo.h"
#include "reporting/GradeColunas.h"

// Serves both as the document's title and as the heading in the page header.
const QString RB_Relatorio::Titulo = QStringLiteral("Reporting Matéria-Prima");
const QString RB_Relatorio::Rodape = QStringLiteral("VELTORIN - Sistemas Corporativos");

namespace {

const QString kInteiro = QStringLiteral("#,0;-#,0");
const QString kPeso = QStringLiteral("#,0.000;-#,0.000");
const QString kValor = QStringLiteral("#,0.00;-#,0.00");

constexpr trep::Align kDireita = trep::Align::Right;
constexpr trep::Align kEsquerda = trep::Align::Left;

const trep::Font kTexto6 = trep::Font::arial(6);
const trep::Font kTitulo6 = trep::Font::arial(6).bold();
const trep::Font kTotal8 = trep::Font::arial(8).bold();

// Table rows: 6-point text with a little air above it.
constexpr double kLinha = 3.0;
constexpr double kTopoTexto = 0.35;
constexpr double kAlturaTexto = 2.6;

// Width between the margins of the A4 portrait page.
double LarguraUtil()
{
    return trep::PageSetup::a4Portrait().printableWidthMm();
}

// A black bar across the table with a white bold caption.
trep::Shape& BarraTitulo(trep::Container& destino, double topo, double largura, const QString& texto)
{
    trep::Shape& barra = destino.addShape({0, topo, largura, 5}, Qt::black);
    destino.addLabel({2, topo + 0.6, largura - 4, 4}, texto, trep::Font::arial(10).bold().colored(Qt::white));
    return barra;
}

// The first eight columns take 136.3 mm and the last four 61, 197.3 in all. MontarAbate looks for
// VALOR_TOTAL and spans from there to the last column, so a column added at the end falls under
// "Valor Compra" too.
GradeColunas GradeAbate()
{
    return GradeColunas({
        {"Sexo", "TIPO_SEXO", 14, QString(), kEsquerda},
        {"Espécie", "DESCRICAO_GENERO", 26.3, QString(), kEsquerda},
        {"Cabeças", "CABECAS", 13, kInteiro, kDireita},
        {"Peso Vivo", "PESO_VIVO", 19, kPeso, kDireita},
        {"Peso Morto", "PESO_MORTO", 19, kPeso, kDireita},
        {"Quebra / Rend.", "QUEBRA_RENDIMENTO", 18, kPeso, kDireita},
        {"Kg / Cabeça", "PESO_CABECA", 14, kPeso, kDireita},
        {"@ / Cabeça", "ARROBA_CABECA", 13, kValor, kDireita},
        {"Total", "VALOR_TOTAL", 21, kValor, kDireita},
        {" / Cab", "VALOR_CABECA", 14, kValor, kDireita},
        {" / @", "VALOR_ARROBA", 14, kValor, kDireita},
        {" / KG", "VALOR_PESO", 12, kValor, kDireita},
    });
}

// Only quantities that add up are listed. The per-head, per-@ and per-kilo columns are ratios, and
// a sum of ratios would mean nothing. The sex footer and the final total share the list, so they
// show the same columns.
const QStringList& SomasAbate()
{
    static const QStringList campos{"CABECAS", "PESO_VIVO", "PESO_MORTO", "VALOR_TOTAL"};
    return campos;
}

// An empty mask also marks a column as not numeric: MontarCompras blanks zeros only in columns
// that have one, so the product code is left alone.
GradeColunas GradeCompras()
{
    return GradeColunas({
        {"Produto", "CODIGO_PRODUTO", 14, QString(), kDireita},
        {QString(), "DESCRICAO_PRODUTO", 103.3, QString(), kEsquerda, true},
        {"Quantidade", "QTDE_NOTA", 20, kInteiro, kDireita},
        {"Peso", "PESO_NOTA", 28, kPeso, kDireita},
        {"Valor Total", "VALOR_NOTA", 32, kValor, kDireita},
    });
}

// MontarResumo relies on this order: one caption column, then pairs of value and percentage. It
// finds the pairs by arithmetic on the index, so a column put in between would shift headings,
// fonts and rules.
GradeColunas GradeResumo()
{
    return GradeColunas({
        {"Prazo Pagamento", "DESCRICAO", 47.3, QString(), kEsquerda},
        {"Valor", "VALOR_ABATE", 35, kValor, kDireita},
        {"%", "PERCENTUAL_ABATE", 15, kInteiro, kDireita},
        {"Valor", "VALOR_COMPRA", 35, kValor, kDireita},
        {"%", "PERCENTUAL_COMPRA", 15, kInteiro, kDireita},
        {"Valor", "VALOR_RESUMO", 35, kValor, kDireita},
        {"%", "PERCENTUAL_RESUMO", 15, kInteiro, kDireita},
    });
}

// One row of 6-point fields between column rules that follow the band.
std::vector<trep::DBText*> LinhaDetalhe(trep::Band& detalhe, const GradeColunas& grade)
{
    // The fields come back in grid order, so a caller can pick one with grade.indice(). The row is
    // built anew on each call; call it once per band.
    detalhe.setHeight(kLinha);
    std::vector<trep::DBText*> campos = grade.campos(detalhe, kTopoTexto, kAlturaTexto, kTexto6);
    grade.regras(detalhe, 0, kLinha, true);
    return campos;
}

// A totals row: the caption at 8 points bold in the first column, the sums of
// `campos` at 6 points bold under their columns, ruled like the table. A row
// that always follows another totals row leaves out its top rule.
enum class RegraAcima { Sim, Nao };

void LinhaTotais(trep::Band& banda, const GradeColunas& grade, const QString& legenda, const QStringList& campos,
                 RegraAcima regraAcima = RegraAcima::Sim)
{
    constexpr double altura = 4.2;
    banda.setHeight(altura);
    // Without a top rule the row relies on the bottom rule of the totals row above it. Drawing
    // both would make a thicker line between them.
    if (regraAcima == RegraAcima::Sim)
        banda.addHLine(0, 0, grade.largura(), GradeColunas::PesoRegra);
    // The sex footer passes an empty caption and so leaves its first cell blank.
    if (!legenda.isEmpty())
        banda.addLabel(grade.celula(0, 0.4, 3.6), legenda, kTotal8);
    const double topo = MesmaBase(0.4, kTotal8, kTitulo6);
    // No range is given for the sums: the same code serves a group footer and a table's summary,
    // and the band it is placed in decides which rows count.
    for (const QString& campo : campos) {
        const int i = grade.indice(campo);
        banda.addDBCalc(grade.celula(i, topo, kAlturaTexto), trep::CalcFunction::Sum, campo, kTitulo6,
                        grade.coluna(i).alinhamento, grade.coluna(i).mascara);
    }
    grade.regras(banda, 0, altura);
    banda.addHLine(0, altura - 0.2, grade.largura(), GradeColunas::PesoRegra);
}

} // namespace

// The pipelines are declared before m_report and therefore outlive it, as the report keeps their
// addresses. Each Montar method adds to its bands and is meant to run just once, from here.
RB_Relatorio::RB_Relatorio(DadosSintetico& dados)
    : m_dados(dados)
    , ppBDEPipeline1(dados.Q_Relatorio, QStringLiteral("ppBDEPipeline1"))
    , ppAbate(dados.Q_Abate, QStringLiteral("ppAbate"))
    , ppCompras(dados.Q_Compras, QStringLiteral("ppCompras"))
    , ppResumo(dados.Q_ResumoPorPrazoPagamento, QStringLiteral("ppResumo"))
{
    trep::ReportDefinition& def = m_report.definition();
    def.page() = trep::PageSetup::a4Portrait();
    def.setTitle(Titulo);
    def.body().setPipeline(&ppBDEPipeline1);
    // The rows of Q_Relatorio only drive the company group; at height 0 they take no room between
    // the group header and the summary.
    def.body().detail().setHeight(0);
    m_report.setAllowPrintToFile(true);
    MontarCabecalho();
    MontarGrupoEmpresa();
    MontarResumo();
    MontarRodape();
}

// Looks at the datasets when the header prints, so a new run needs no new layout. The slaughter
// bar lies in the header band outside its region and has to be hidden separately; the purchase bar
// lies inside its region and goes with it.
void RB_Relatorio::ppGroupHeaderBand1BeforePrint()
{
    const bool comAbate = !m_dados.Q_Abate.isEmpty();
    m_barraAbate->setVisible(comAbate);
    m_regiaoAbate->setVisible(comAbate);
    m_regiaoCompras->setVisible(!m_dados.Q_Compras.isEmpty());
}

void RB_Relatorio::MontarCabecalho()
{
    const double w = LarguraUtil();
    const trep::Font italico = trep::Font::arial(8).italic();
    trep::Band& cabecalho = m_report.definition().pageHeader();
    cabecalho.setHeight(19);
    cabecalho.addLabel({0, 0, w, 7}, Titulo, trep::Font::arial(14).bold(), kDireita).setAutoSize(true);
    cabecalho.addHLine(0, 7.6, w);
    cabecalho.addLabel({0, 8.6, 14, 3.6}, QStringLiteral("Empresa:"), italico);
    // The company's name starts at 14 and ends at 14 + w - 44 = w - 30, the left edge of the code
    // printed at the right of the next row.
    cabecalho.addDBText({14, 8.6, w - 44, 3.6}, QStringLiteral("P_EMPRESA"), italico);
    cabecalho.addLabel({0, 12.6, 14, 3.6}, QStringLiteral("Período:"), italico);
    cabecalho.addDBText({14, 12.6, 60, 3.6}, QStringLiteral("P_PERIODO"), italico);
    cabecalho.addLabel({w - 30, 12.6, 30, 3.6}, QStringLiteral("ABT010"), trep::Font::arial(8).bold(), kDireita);
    cabecalho.addHLine(0, 17.2, w);
}

void RB_Relatorio::MontarRodape()
{
    const double w = LarguraUtil();
    const trep::Font f8 = trep::Font::arial(8);
    trep::Band& rodape = m_report.definition().pageFooter();
    rodape.setHeight(6);
    rodape.addHLine(0, 0.5, w, GradeColunas::PesoRegra);
    const trep::Font verdana8 = trep::Font::verdana(8);
    rodape.addLabel({0, 1.6, 62, 3.8}, Rodape, verdana8);
    // The first text is in Verdana and the others in Arial, so the top of the Arial texts is
    // worked out from both fonts.
    const double topo = MesmaBase(1.6, verdana8, f8);
    rodape.addDBText({64, topo, 40, 3.8}, QStringLiteral("P_USUARIO"), f8);
    rodape.addLabel({106, topo, 13, 3.8}, QStringLiteral("Emissão:"), f8);
    rodape.addSystemVariable({119, topo, 30, 3.8}, trep::SystemValue::PrintDateTime, f8);
    rodape.addSystemVariable({w - 40, topo, 40, 3.8}, trep::SystemValue::PageNofM, f8, kDireita);
}

// The company's group: the "Abate" bar, then the slaughter region and below it
// the purchase region, which moves up or down with the slaughter table.
void RB_Relatorio::MontarGrupoEmpresa()
{
    const double w = LarguraUtil();
    trep::Group& empresa = m_report.definition().body().addGroup(QStringLiteral("P_EMPRESA"));
    trep::Band& cabecalho = empresa.header();
    // The bar ends at 6 mm, where the slaughter region starts; the purchase region runs from 8 to
    // 13, the bottom of the band.
    cabecalho.setHeight(13);
    cabecalho.setBeforePrint([this] { ppGroupHeaderBand1BeforePrint(); });
    m_barraAbate = &BarraTitulo(cabecalho, 1, w, QStringLiteral("Abate"));
    m_regiaoAbate = &cabecalho.addRegion({0, 6, w, 1});
    MontarAbate(*m_regiaoAbate);
    m_regiaoCompras = &cabecalho.addRegion({0, 8, w, 5});
    MontarCompras(*m_regiaoCompras);
    empresa.footer().setHeight(0);
}

// Builds the slaughter table: two heading rows, one linked row per dataset row, a totals row per
// sex and the final "Bovinos" row.
void RB_Relatorio::MontarAbate(trep::Region& regiao)
{
    const GradeColunas grade = GradeAbate();
    trep::ReportBody& corpo = regiao.addSubReport({0, 0, grade.largura(), 1}, &ppAbate).body();

    // Two heading rows: "Valor Compra" spans the four value columns.
    trep::Band& titulo = corpo.title();
    const int total = grade.indice(QStringLiteral("VALOR_TOTAL"));
    const int ultima = grade.quantidade() - 1;
    titulo.setHeight(7.2);
    titulo.addHLine(0, 0, grade.largura(), GradeColunas::PesoRegra);
    titulo.addLabel(grade.celulas(total, ultima, 0.5, kAlturaTexto), QStringLiteral("Valor Compra"), kTitulo6,
                    trep::Align::Center);
    // This rule parts the two heading rows under "Valor Compra" only, from 136.3 mm across 61 mm;
    // the other columns have a single heading over the full height.
    titulo.addHLine(grade.inicio(total), 3.3, grade.fim(ultima) - grade.inicio(total), GradeColunas::PesoRegra);
    grade.titulos(titulo, 3.9, kAlturaTexto, kTitulo6);
    // Twelve columns need thirteen rules, hence the `<=`. Rules 9 to 11 lie inside "Valor Compra"
    // and run from 3.3 for 3.9 mm, so as not to cut through its caption; the rest run from 0 for
    // 7.2. Both end at the bottom of the band.
    for (int i = 0; i <= grade.quantidade(); ++i) {
        const bool soSegundaLinha = i > total && i <= ultima;
        grade.regra(titulo, i, soSegundaLinha ? 3.3 : 0, soSegundaLinha ? 3.9 : 7.2);
    }
    titulo.addHLine(0, 7.0, grade.largura(), GradeColunas::PesoRegra);

    // The sex prints on the first row of each sex group (and of each page).
    LinhaDetalhe(corpo.detail(), grade).at(grade.indice(QStringLiteral("TIPO_SEXO")))->setPrintOnlyWhenChanged();
    // Each row links to the analytical lines of its species.
    trep::Band& detalhe = corpo.detail();
    // `detalhe` is itself a reference, so the capture reaches the band and not a local of this
    // method, and the callback can run long after it returns. The link is set anew for each row,
    // so none carries over from the row before.
    detalhe.setBeforePrint([this, &detalhe](int linha) { detalhe.setLink(VinculoAbate(m_dados.Q_Abate, linha)); });

    // Groups follow changes in SEXO, so the rows must arrive ordered by it; a sex split over two
    // runs of rows would get two totals.
    trep::Group& sexo = corpo.addGroup(QStringLiteral("SEXO"));
    sexo.setKeepTogether();
    sexo.header().setHeight(0);
    LinhaTotais(sexo.footer(), grade, QString(), SomasAbate());
    LinhaTotais(corpo.summary(), grade, QStringLiteral("Bovinos"), SomasAbate(), RegraAcima::Nao);
}

// The bar is drawn in the region and the subreport starts at 6 mm, right below it, so hiding the
// region removes both.
void RB_Relatorio::MontarCompras(trep::Region& regiao)
{
    const GradeColunas grade = GradeCompras();
    BarraTitulo(regiao, 1, grade.largura(), QStringLiteral("Compras"));
    trep::ReportBody& corpo = regiao.addSubReport({0, 6, grade.largura(), 1}, &ppCompras).body();

    trep::Band& titulo = corpo.title();
    titulo.setHeight(3.6);
    titulo.addHLine(0, 0, grade.largura(), GradeColunas::PesoRegra);
    grade.titulos(titulo, 0.5, kAlturaTexto, kTitulo6);
    grade.regras(titulo, 0, 3.6);
    titulo.addHLine(0, 3.4, grade.largura(), GradeColunas::PesoRegra);

    // Only columns with a mask, the numeric ones, are blanked at zero. This touches the detail
    // fields alone, not the totals row.
    for (trep::DBText* campo : LinhaDetalhe(corpo.detail(), grade))
        if (!campo->mask().isEmpty())
            campo->setBlankWhenZero();
    trep::Band& detalhe = corpo.detail();
    detalhe.setBeforePrint([this, &detalhe](int linha) { detalhe.setLink(VinculoCompras(m_dados.Q_Compras, linha)); });

    LinhaTotais(corpo.summary(), grade, QStringLiteral("Total"), {"QTDE_NOTA", "PESO_NOTA", "VALOR_NOTA"});
}

// "Resumo por Prazo de Pagamento": one row per bracket, always printed.
void RB_Relatorio::MontarResumo()
{
    const GradeColunas grade = GradeResumo();
    trep::Band& sumario = m_report.definition().body().summary();
    // The subreport starts 3 mm down and is 1 mm high as laid out, which gives the 4 mm.
    sumario.setHeight(4);
    trep::ReportBody& corpo = sumario.addSubReport({0, 3, grade.largura(), 1}, &ppResumo).body();

    trep::Band& titulo = corpo.title();
    titulo.setHeight(12.6);
    BarraTitulo(titulo, 0, grade.largura(), QStringLiteral("Resumo por Prazo de Pagamento"));
    titulo.addHLine(0, 5.8, grade.largura(), GradeColunas::PesoRegra);
    // The first column has one heading for both rows, placed about midway between the rules at 5.8
    // and 12.4; the loop for the second row therefore starts at column 1.
    titulo.addLabel(grade.celula(0, 7.6, kAlturaTexto), grade.coluna(0).titulo, kTitulo6);
    const QStringList grupos{"Abate", "Compra", "Total"};
    // Group g covers columns 1 + 2g and 2 + 2g: "Compra", with g = 1, spans columns 3 and 4.
    for (int g = 0; g < grupos.size(); ++g)
        titulo.addLabel(grade.celulas(1 + 2 * g, 2 + 2 * g, 6.3, kAlturaTexto), grupos.at(g), kTitulo6,
                        trep::Align::Center);
    titulo.addHLine(grade.inicio(1), 9.1, grade.largura() - grade.inicio(1), GradeColunas::PesoRegra);
    for (int i = 1; i < grade.quantidade(); ++i)
        titulo.addLabel(grade.celula(i, 9.7, kAlturaTexto), grade.coluna(i).titulo, i % 2 ? kTexto6 : kTitulo6,
                        trep::Align::Center);
    // Rules 2, 4 and 6 part a value from its percentage and start at 9.1, below the group
    // captions; the others start at 5.8. Both end at 12.6: 9.1 + 3.5 and 5.8 + 6.8.
    for (int i = 0; i <= grade.quantidade(); ++i) {
        const bool soSegundaLinha = i % 2 == 0 && i > 0 && i < grade.quantidade();
        grade.regra(titulo, i, soSegundaLinha ? 9.1 : 5.8, soSegundaLinha ? 3.5 : 6.8);
    }
    titulo.addHLine(0, 12.4, grade.largura(), GradeColunas::PesoRegra);

    LinhaDetalhe(corpo.detail(), grade);
    trep::Band& detalhe = corpo.detail();
    // The brackets are asked for when each row prints, so the link uses those in force for the
    // current run.
    detalhe.setBeforePrint([this, &detalhe](int linha) {
        detalhe.setLink(VinculoResumo(m_dados.Q_ResumoPorPrazoPagamento, linha, m_dados.FaixasResumo()));
    });
    trep::Group& ordem = corpo.addGroup(QStringLiteral("ORDEM"));
    ordem.setKeepTogether();
    ordem.header().setHeight(0);
    ordem.footer().setHeight(0);

    // All columns but the caption are summed, percentages included, so a pair added to the grid
    // gets its totals without a change here.
    QStringList somas;
    for (int i = 1; i < grade.quantidade(); ++i)
        somas << grade.coluna(i).campo;
    LinhaTotais(corpo.summary(), grade, QStringLiteral("Total"), somas);
}
