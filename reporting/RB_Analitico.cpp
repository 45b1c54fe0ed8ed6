#include "reporting/RB_Analitico.h"

#include "data/DatabaseRoutines.h"
#include "reporting/DadosAnalitico.h"
#include "reporting/GradeColunas.h"

const QString RB_Analitico::Titulo = QStringLiteral("Relatório Analítico (Abate / Matéria Prima)");
const QString RB_Analitico::Rodape = QStringLiteral("VELTORIN - Sistemas Corporativos");

namespace {

const QString kData = QStringLiteral("DD/MM/YYYY");
const QString kInteiro = QStringLiteral("#,0;-#,0");
const QString kPeso = QStringLiteral("#,0.000;-#,0.000");
const QString kValor = QStringLiteral("#,0.00;-#,0.00");

constexpr trep::Align kDireita = trep::Align::Right;
constexpr trep::Align kEsquerda = trep::Align::Left;
constexpr trep::Align kCentro = trep::Align::Center;

const trep::Font kTexto6 = trep::Font::arial(6);
const trep::Font kNegrito6 = trep::Font::arial(6).bold();
const trep::Font kItalico8 = trep::Font::arial(8).italic();

constexpr double kLinha = 2.9;
constexpr double kTopoTexto = 0.3;
constexpr double kAlturaTexto = 2.6;
constexpr double kRegraFina = 0.25;

double LarguraUtil()
{
    return trep::PageSetup::a4Landscape().printableWidthMm();
}

// The twenty columns across the 284 mm of the landscape page, the supplier
// split into its code and its name. At 6 points a number column holds the
// totals of a large plant's month (999.999.999,99 for values, 99.999.999,999
// kg, 99.999.999,99 for ICMS, freight and commission, the last two with the
// room they take on their left); texts give way and are cut at their edge.
GradeColunas GradeAnalitico()
{
    return GradeColunas({
        {"Data", "DATA", 12.4, kData, kCentro},
        {"Fornecedor", "CODIGO_FORNECEDOR", 7, QString(), kDireita},
        {QString(), "NOME_FORNECEDOR", 29, QString(), kEsquerda, true},
        {"Município", "CIDADE_FORNECEDOR", 18.5, QString(), kEsquerda},
        {"UF", "UF_FORNECEDOR", 5.5, QString(), kCentro},
        {"Rastr.", "RASTREADO", 8, QString(), kCentro},
        {"Qtde", "QTDE_NOTA", 9, kInteiro, kDireita},
        {"Peso", "PESO_NOTA", 16.6, kPeso, kDireita},
        {"Descrição", "DESCRICAO_PRODUTO", 22.5, QString(), kEsquerda},
        {"Preço", "VALOR_UNITARIO", 10.1, kValor, kDireita},
        {"Prazo", "PRAZO_MEDIO", 8, kInteiro, kDireita},
        {"@ / Cab", "ARROBA_CABECA", 11.3, kValor, kDireita},
        {"Valor", "VALOR_COMPRA_BRUTO", 16.6, kValor, kDireita},
        {"ICMS", "VALOR_ICMS", 15.4, kValor, kDireita},
        {"Km", "KM_NEGOCIADO", 7, kInteiro, kDireita},
        {"Vlr Frete", "VALOR_FRETE", 13, kValor, kDireita},
        {"Assessor", "ASSESSOR", 16, QString(), kEsquerda},
        {"Comissão", "COMISSAO", 12, kValor, kDireita},
        {"Custo Total", "TOTAL", 16.6, kValor, kDireita},
        {"Cabeça", "VALOR_CABECA", 11.3, kValor, kDireita},
        {"@", "VALOR_ARROBA", 10.1, kValor, kDireita},
        {"KG", "VALOR_KG", 8.4, kValor, kDireita},
    });
}

// The columns' captions as the fields' display labels. A column joined to
// the one before it (the supplier's name after its code) is named after that
// one's caption.
std::vector<std::pair<QString, QString>> RotulosColunas()
{
    const GradeColunas grade = GradeAnalitico();
    std::vector<std::pair<QString, QString>> rotulos;
    QString anterior;
    for (int i = 0; i < grade.quantidade(); ++i) {
        const ColunaRelatorio& c = grade.coluna(i);
        if (c.juntaAnterior && c.titulo.isEmpty())
            rotulos.emplace_back(c.campo, anterior + QStringLiteral(" (Nome)"));
        else
            rotulos.emplace_back(c.campo, c.titulo);
        if (!c.titulo.isEmpty())
            anterior = c.titulo;
    }
    return rotulos;
}

// The figures of a totals row, in column order: the block's and the report's
// totals, columns of the query equal on every row of their scope, and the
// average term, which the engine computes over the rows the scope printed.
// ICMS is not bold.
struct TotalColuna {
    const char* coluna;
    const char* porSexo;
    const char* geral;  // nullptr: no report total
    bool negrito;
    bool media;
};

const TotalColuna kTotais[] = {
    {"QTDE_NOTA", "QUANTIDADE_TOTAL_SEXO", "QUANTIDADE_TOTAL_GERAL", true, false},
    {"PESO_NOTA", "PESO_TOTAL_SEXO", "PESO_TOTAL_GERAL", true, false},
    {"PRAZO_MEDIO", "PRAZO_MEDIO", "PRAZO_MEDIO", true, true},
    {"ARROBA_CABECA", "ARROBA_CABECA_TOTAL_SEXO", nullptr, true, false},
    {"VALOR_COMPRA_BRUTO", "VALOR_COMPRA_BRUTO_TOTAL_SEXO", "VALOR_COMPRA_BRUTO_TOTAL_GERAL", true, false},
    {"VALOR_ICMS", "VALOR_ICMS_TOTAL_SEXO", "VALOR_ICMS_TOTAL_GERAL", false, false},
    {"VALOR_FRETE", "VALOR_FRETE_TOTAL_SEXO", "VALOR_FRETE_TOTAL_GERAL", true, false},
    {"COMISSAO", "COMISSAO_TOTAL_SEXO", "COMISSAO_TOTAL_GERAL", true, false},
    {"TOTAL", "TOTAL_TOTAL_SEXO", "TOTAL_TOTAL_GERAL", true, false},
    {"VALOR_CABECA", "MEDIA_VALOR_CABECA_TOTAL_SEXO", "MEDIA_VALOR_CABECA_TOTAL_GERAL", true, false},
    {"VALOR_ARROBA", "MEDIA_VALOR_ARROBA_TOTAL_SEXO", "MEDIA_VALOR_ARROBA_TOTAL_GERAL", true, false},
    {"VALOR_KG", "MEDIA_VALOR_KG_TOTAL_SEXO", "MEDIA_VALOR_KG_TOTAL_GERAL", true, false},
};

// The fields the report does not print as columns, as a clerk reads them.
struct CampoFora {
    const char* campo;
    const char* rotulo;
    const char* mascara;  // nullptr: codes and texts as they stand
};

const CampoFora kCamposFora[] = {
    {"QUEBRA", "Bloco", nullptr},
    {"TIPO", "Tipo (A = Abate, C = Compra)", nullptr},
    {"SEXO", "Sexo", nullptr},
    {"CODIGO_EMPRESA", "Empresa", nullptr},
    {"NOTA", "Ordem / Nota (Id)", nullptr},
    {"NUMERO_NOTA_ENTRADA", "Nota de Entrada", nullptr},
    {"CODIGO_PRODUTO", "Produto", nullptr},
    {"SEQUENCIAL_PRODUTO", "Produto (Sequencial)", nullptr},
    {"QTDE_RECEPCAO", "Qtde Recebida", "#,0;-#,0"},
    {"PESO_RECEPCAO", "Peso Recebido", "#,0.000;-#,0.000"},
    {"VALOR_COMPRA", "Valor Acertado", "#,0.00;-#,0.00"},
    {"P_USUARIO", "Usuário", nullptr},
};

// The sums the data carries per block (_TOTAL_SEXO) and overall
// (_TOTAL_GERAL), named after their column; `media`: the average price over
// the scope (MEDIA_ prefix).
struct TotalExportado {
    const char* prefixo;
    const char* coluna;
    bool media;
};

const TotalExportado kTotaisExportados[] = {
    {"QUANTIDADE", "QTDE_NOTA", false},
    {"PESO", "PESO_NOTA", false},
    {"VALOR_UNITARIO", "VALOR_UNITARIO", false},
    {"ARROBA_CABECA", "ARROBA_CABECA", false},
    {"VALOR_COMPRA_BRUTO", "VALOR_COMPRA_BRUTO", false},
    {"VALOR_ICMS", "VALOR_ICMS", false},
    {"KM_NEGOCIADO", "KM_NEGOCIADO", false},
    {"VALOR_FRETE", "VALOR_FRETE", false},
    {"COMISSAO", "COMISSAO", false},
    {"TOTAL", "TOTAL", false},
    {"VALOR_CABECA", "VALOR_CABECA", false},
    {"VALOR_ARROBA", "VALOR_ARROBA", false},
    {"VALOR_KG", "VALOR_KG", false},
    {"VALOR_CABECA", "VALOR_CABECA", true},
    {"VALOR_ARROBA", "VALOR_ARROBA", true},
    {"VALOR_KG", "VALOR_KG", true},
};

// A totals row. Totals are wider than the figures above them, and a totals
// row has no rules: each figure may run left over the columns that print
// nothing in the row, from `esquerda` or the end of the figure before it.
// Returns the average term.
trep::DBCalc& LinhaTotais(trep::Band& banda, const GradeColunas& grade, bool geral, double topo, double esquerda)
{
    trep::DBCalc* media = nullptr;
    for (const TotalColuna& t : kTotais) {
        const char* campo = geral ? t.geral : t.porSexo;
        if (!campo)
            continue;
        const int i = grade.indice(t.coluna);
        const QRectF celula = grade.celula(i, topo, kAlturaTexto);
        const QRectF quadro(QPointF(esquerda, celula.top()), celula.bottomRight());
        const trep::Font& fonte = t.negrito ? kNegrito6 : kTexto6;
        if (t.media)
            media = &banda.addDBCalc(quadro, trep::CalcFunction::Average, campo, fonte, kDireita, kInteiro);
        else
            banda.addDBText(quadro, campo, fonte, kDireita, grade.coluna(i).mascara);
        esquerda = grade.fim(i) + GradeColunas::Recuo;
    }
    return *media;
}

} // namespace

void RB_Analitico::RotularCampos(tdb::DataSet& analitico)
{
    const GradeColunas grade = GradeAnalitico();
    QStringList ordem;
    for (const auto& [campo, rotulo] : RotulosColunas()) {
        analitico.setDisplayLabel(campo, rotulo);
        ordem << campo;
    }
    for (int i = 0; i < grade.quantidade(); ++i)
        if (grade.coluna(i).mascara != kData)
            analitico.setDisplayFormat(grade.coluna(i).campo, grade.coluna(i).mascara);
    for (const CampoFora& c : kCamposFora) {
        analitico.setDisplayLabel(QString::fromLatin1(c.campo), QString::fromUtf8(c.rotulo));
        analitico.setDisplayFormat(QString::fromLatin1(c.campo), c.mascara ? QString::fromLatin1(c.mascara) : QString());
    }
    // The sums by block and overall of every column summed, and the average
    // prices; the report prints some of them under their columns.
    for (const TotalExportado& t : kTotaisExportados) {
        const ColunaRelatorio& coluna = grade.coluna(grade.indice(QString::fromLatin1(t.coluna)));
        const QString base = (t.media ? QStringLiteral("Média ") : QString()) + coluna.titulo;
        const QString nome = QString::fromLatin1(t.media ? "MEDIA_" : "") + QString::fromLatin1(t.prefixo);
        for (const auto& [escopo, rotulo] : {std::pair{"_TOTAL_SEXO", " (Total do Bloco)"}, std::pair{"_TOTAL_GERAL", " (Total Geral)"}}) {
            analitico.setDisplayLabel(nome + QLatin1String(escopo), base + QLatin1String(rotulo));
            analitico.setDisplayFormat(nome + QLatin1String(escopo), coluna.mascara);
        }
    }
    analitico.setDisplayOrder(ordem);
}

RB_Analitico::RB_Analitico(DadosAnalitico& dados, const CabecalhoAnalitico& cabecalho)
    : RB_Analitico(dados, cabecalho, LogotipoEmpresa)
{
}

RB_Analitico::RB_Analitico(DadosAnalitico& dados, const CabecalhoAnalitico& cabecalho, FonteLogotipo logotipo)
    : ppAnalitico(dados.Q_Analitico, QStringLiteral("ppAnalitico")), m_logotipo(std::move(logotipo))
{
    trep::ReportDefinition& def = m_report.definition();
    def.page() = trep::PageSetup::a4Landscape();
    def.setTitle(Titulo);
    def.body().setPipeline(&ppAnalitico);
    m_report.setAllowPrintToFile(true);
    MontarCabecalho();
    MontarGrupoSexo();
    MontarSumario();
    MontarRodape();
    DefinirCabecalho(cabecalho);
}

void RB_Analitico::DefinirCabecalho(const CabecalhoAnalitico& cabecalho)
{
    ppEmpresa->setText(cabecalho.ppEmpresa);
    ppPeriodo->setText(cabecalho.ppPeriodo);
    ppFornecedor->setText(cabecalho.ppFornecedor);
    ppEspecie->setText(cabecalho.ppEspecie);
    ppProdutos->setText(cabecalho.ppProdutos);
    ppMunicipio->setText(cabecalho.ppMunicipio);
    ppUF->setText(cabecalho.ppUF);
    ppPrazo->setText(cabecalho.ppPrazo);
    ppPrazo->setVisible(!cabecalho.ppPrazo.isEmpty());
    m_rotuloPrazo->setVisible(!cabecalho.ppPrazo.isEmpty());
}

void RB_Analitico::ppHeaderBand2BeforePrint()
{
    // The picture keeps its own copy; the one read here goes with the scope.
    const std::optional<QImage> logo = m_logotipo ? m_logotipo() : std::nullopt;
    if (logo)
        m_logo->setPicture(*logo);
    else
        m_logo->clearPicture();
}

void RB_Analitico::MontarCabecalho()
{
    const double w = LarguraUtil();
    trep::Band& cabecalho = m_report.definition().pageHeader();
    cabecalho.setHeight(33);
    cabecalho.setBeforePrint([this] { ppHeaderBand2BeforePrint(); });
    m_logo = &cabecalho.addImage({0, 0, 32, 16});
    m_logo->setName(QStringLiteral("ppImage1"));
    m_logo->setStretch(true);
    cabecalho.addLabel({36, 0, w - 70, 7}, Titulo, trep::Font::arial(16).bold());
    cabecalho.addLabel({w - 30, 1, 30, 3.6}, QStringLiteral("ABT010"), trep::Font::arial(8).bold(), kDireita);
    MontarFiltros(cabecalho, 8);
    MontarTitulosColunas(cabecalho, 26);
}

// Five lines of filters; the supplier's line carries municipality and state.
void RB_Analitico::MontarFiltros(trep::Band& cabecalho, double topo)
{
    constexpr double linha = 3.5;
    const double w = LarguraUtil();
    auto filtro = [&](int n, const QString& texto, double esquerda, double rotulo, double largura,
                      const QString& nome, trep::Label** legenda = nullptr) {
        const double y = topo + n * linha;
        trep::Label& caption = cabecalho.addLabel({esquerda, y, rotulo, linha}, texto, kItalico8);
        if (legenda)
            *legenda = &caption;
        trep::Label& valor = cabecalho.addLabel({esquerda + rotulo, y, largura, linha}, QString(), kItalico8);
        valor.setName(nome);
        return &valor;
    };
    ppEmpresa = filtro(0, QStringLiteral("Empresa:"), 36, 17, 150, QStringLiteral("ppEmpresa"));
    ppPeriodo = filtro(1, QStringLiteral("Período:"), 36, 17, 80, QStringLiteral("ppPeriodo"));
    ppFornecedor = filtro(2, QStringLiteral("Fornecedor:"), 36, 17, 110, QStringLiteral("ppFornecedor"));
    ppEspecie = filtro(3, QStringLiteral("Espécie:"), 36, 17, 110, QStringLiteral("ppEspecie"));
    ppProdutos = filtro(4, QStringLiteral("Produto:"), 36, 17, 150, QStringLiteral("ppProdutos"));
    ppMunicipio = filtro(2, QStringLiteral("Município:"), 170, 15, 65, QStringLiteral("ppMunicipio"));
    ppUF = filtro(2, QStringLiteral("UF:"), w - 32, 6, 26, QStringLiteral("ppUF"));
    // The payment-term bracket of a drill-down from the summary, beside the
    // species; no line otherwise.
    ppPrazo = filtro(3, QStringLiteral("Prazo:"), 170, 15, 90, QStringLiteral("ppPrazo"), &m_rotuloPrazo);
}

// Two heading rows: "Frete", "Comissão" and "Custo" span the columns below.
void RB_Analitico::MontarTitulosColunas(trep::Band& cabecalho, double topo)
{
    const GradeColunas grade = GradeAnalitico();
    struct Faixa {
        const char* titulo;
        const char* primeira;
        const char* ultima;
    };
    const Faixa faixas[] = {
        {"Frete", "KM_NEGOCIADO", "VALOR_FRETE"},
        {"Comissão", "ASSESSOR", "COMISSAO"},
        {"Custo", "TOTAL", "VALOR_KG"},
    };
    const double meio = topo + 3.3;
    const double base = meio + 3.4;
    for (const Faixa& f : faixas) {
        const int primeira = grade.indice(f.primeira);
        const int ultima = grade.indice(f.ultima);
        cabecalho.addHLine(grade.inicio(primeira), topo, grade.fim(ultima) - grade.inicio(primeira), kRegraFina);
        cabecalho.addLabel(grade.celulas(primeira, ultima, topo + 0.4, kAlturaTexto), f.titulo, kNegrito6, kCentro);
        grade.regra(cabecalho, primeira, topo, meio - topo);
        grade.regra(cabecalho, ultima + 1, topo, meio - topo);
    }
    cabecalho.addHLine(0, meio, grade.largura(), kRegraFina);
    grade.titulos(cabecalho, meio + 0.4, kAlturaTexto, kNegrito6);
    grade.regras(cabecalho, meio, base - meio);
    cabecalho.addHLine(0, base - 0.2, grade.largura(), kRegraFina);
}

// Block by sex: its caption, the lines, and the block's totals.
void RB_Analitico::MontarGrupoSexo()
{
    const GradeColunas grade = GradeAnalitico();
    trep::ReportBody& corpo = m_report.definition().body();
    trep::Group& sexo = corpo.addGroup(QStringLiteral("SEXO"));
    // A block continued on a new page starts there with its caption again,
    // under the column titles of the page header.
    sexo.setReprintHeaderOnNewPage();
    trep::Band& cabecalho = sexo.header();
    cabecalho.setHeight(5);
    cabecalho.addDBText({0.6, 1, 120, 3.6}, QStringLiteral("QUEBRA"), trep::Font::arial(8).bold().italic());

    trep::Band& detalhe = corpo.detail();
    detalhe.setHeight(kLinha);
    grade.campos(detalhe, kTopoTexto, kAlturaTexto, kTexto6);
    grade.regras(detalhe, 0, kLinha, true);

    trep::Band& rodape = sexo.footer();
    rodape.setHeight(4);
    rodape.addHLine(0, 0, grade.largura(), GradeColunas::PesoRegra);
    LinhaTotais(rodape, grade, false, 0.5, GradeColunas::Recuo);
}

void RB_Analitico::MontarSumario()
{
    const GradeColunas grade = GradeAnalitico();
    const trep::Font total8 = trep::Font::arial(8).bold();
    trep::Band& sumario = m_report.definition().body().summary();
    sumario.setHeight(6);
    sumario.addHLine(0, 0.6, grade.largura());
    const QRectF legenda(GradeColunas::Recuo, 1.4, 20, 3.6);
    sumario.addLabel(legenda, QStringLiteral("Total"), total8);
    trep::DBCalc& media =
        LinhaTotais(sumario, grade, true, MesmaBase(1.4, total8, kNegrito6), legenda.right() + GradeColunas::Recuo);
    // With no rows every total is empty; an average of nothing is no 0 days.
    sumario.setBeforePrint([this, &media] { media.setVisible(ppAnalitico.rowCount() > 0); });
}

void RB_Analitico::MontarRodape()
{
    const double w = LarguraUtil();
    const trep::Font f10 = trep::Font::arial(10);
    trep::Band& rodape = m_report.definition().pageFooter();
    rodape.setHeight(7);
    rodape.addHLine(0, 0.5, w, GradeColunas::PesoRegra);
    constexpr double topo = 1.6;
    const trep::Font verdana9 = trep::Font::verdana(9);
    rodape.addLabel({0, topo, 80, 4.6}, Rodape, verdana9);
    rodape.addDBText({84, MesmaBase(topo, verdana9, trep::Font::arial(8)), 50, 3.8}, QStringLiteral("P_USUARIO"),
                     trep::Font::arial(8));
    const double topo10 = MesmaBase(topo, verdana9, f10);
    rodape.addLabel({140, topo10, 18, 4.6}, QStringLiteral("Emissão:"), f10);
    rodape.addSystemVariable({158, topo10, 40, 4.6}, trep::SystemValue::PrintDateTime, f10);
    rodape.addLabel({w - 24, topo10, 12, 4.6}, QStringLiteral("Pag.:"), f10, kDireita);
    rodape.addSystemVariable({w - 11, topo10, 11, 4.6}, trep::SystemValue::PageNumber, f10);
}
