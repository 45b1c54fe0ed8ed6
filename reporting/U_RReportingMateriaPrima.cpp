/*
 * Runs the raw-material report window, which offers an analytical and a summary report. It builds
 * its controls in code, loads companies, states and payment-term brackets when shown, and turns
 * the choices into filters. A run checks the dates, reads the data within one snapshot, lays the
 * report out under a progress that can be cancelled, and then previews or prints it; an export
 * reads first and asks for the file afterwards. Links in a preview lead from a summary line to its
 * detail page and from there to the analytical report. The runs share the members Sintetico,
 * Analitico, Graficos and Detalhe.
 */
#include "reporting/U_RReportingMateriaPrima.h"

#include "data/DatabaseRoutines.h"
#include "data/U_Datamodule_Library.h"
#include "forms/FormStyle.h"
#include "forms/Glyphs.h"
#include "forms/NumEdit.h"
#include "forms/ProgressoRelatorio.h"
#include "forms/SpeedButton.h"
#include "forms/ToolBarPanel.h"
#include "forms/U_Preview.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/app/Error.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "reporting/CaixaEmpresa.h"
#include "reporting/JanelaCampoData.h"
#include "reporting/JanelaGradePrazo.h"
#include "reporting/JanelaRelatorios.h"
#include "reporting/LeituraAcompanhada.h"
#include "reporting/PlanilhaResumo.h"
#include "reporting/RB_Analitico.h"
#include "reporting/RB_Relatorio.h"
#include "forms/ExportacaoRelatorio.h"
#include "platform/xlsx/Workbook.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <exception>
#include <iterator>

TF_RReportingMateriaPrima* F_RReportingMateriaPrima = nullptr;

const QString TF_RReportingMateriaPrima::MensagemDataInvalida = QStringLiteral("Data Inicial ou Data Final Inválida!");
const QString TF_RReportingMateriaPrima::MensagemOrdemDatas =
    QStringLiteral("Data Inicial não pode ser maior que a Data Final!");

namespace {

// Must equal the literal in SqlUFs(): Filtros() compares the current row with it to tell "every
// state" from a real one.
const QString kTodosUF = QStringLiteral("<Todos>");
const QString kDicaPesquisa = QStringLiteral("Pesquisa Pecuaristas");

// Client-area grid: labels at the left margin, fields from the second column.
constexpr int kMargem = 12;
constexpr int kColunaCampo = 76;
constexpr int kAlturaCampo = 21;
constexpr int kLarguraCodigo = 100;
// Product codes have up to 20 digits; the field shows them whole, with their
// thousands separators.
constexpr int kLarguraCodigoProduto = 170;
constexpr int kLarguraBotao = 22;
constexpr int kLarguraCliente = 500;
constexpr int kAlturaCliente = 272;
constexpr int kGrupoX = 8;
// 500 - 2 * 8 = 484, which leaves the same 8 pixels on both sides of a group.
constexpr int kGrupoLargura = kLarguraCliente - 2 * kGrupoX;

// CarregarEmpresas() reads the two columns by position: 0 is the code kept with the item, 1 the
// text shown. Code 7 shows as "(07) - " and the name. The row of code 0 sorts first as long as the
// company codes are above 0.
QStringList SqlEmpresas()
{
    return {
        QStringLiteral("SELECT CODIGO_EMPRESA \"Código\","),
        QStringLiteral("       '('||lpad(codigo_empresa,2,'0')||') - '||razao_social \"Razão Social\""),
        QStringLiteral("  FROM TALVO_FIS.EMPRESA"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT 0, '< Todas >' FROM DUAL"),
        QStringLiteral(" ORDER BY 1"),
    };
}

QStringList SqlUFs()
{
    return {
        QStringLiteral("/*PRG# 8296*/"),
        QStringLiteral("SELECT UF, 1 ORDEM FROM TALVO_MAT.ESTADO"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT '<Todos>' UF, 0 ORDEM FROM TALVO_MAT.ESTADO"),
        QStringLiteral(" ORDER BY 2, 1"),
    };
}

// The lists of the four lookup buttons: the table's rows plus one "all" row
// of code 0, wrapped in an outer select, in Brazilian name order (the "all"
// row, starting with "<", comes first).
QString PesquisaFornecedor(const tdb::Dialect& d)
{
    return QStringLiteral("SELECT * FROM (SELECT F.CODIGO_FORNECEDOR \"Código\", F.RAZAO_SOCIAL \"Razão Social\"\n"
                          "                 FROM TALVO_MAT.FORNECEDOR F\n"
                          "               UNION\n"
                          "               SELECT 0, '<Todos>' FROM DUAL) X\n"
                          " ORDER BY ")
        + d.nameOrder(QStringLiteral("X.\"Razão Social\""));
}
QString PesquisaEspecie(const tdb::Dialect& d)
{
    return QStringLiteral("SELECT * FROM (SELECT ID_ESPECIE_GADO \"Código\", DESCRICAO \"Descrição\"\n"
                          "                 FROM TALVO_PEC.ESPECIE_GADO\n"
                          "               UNION\n"
                          "               SELECT 0, '<Todas>' FROM DUAL) X\n"
                          " ORDER BY ")
        + d.nameOrder(QStringLiteral("X.\"Descrição\""));
}
QString PesquisaMunicipio(const tdb::Dialect& d)
{
    // Towns of the same name exist in different states, so UF is shown as a third column and
    // settles the order between them. The "all" row needs a value there too, since both sides of a
    // UNION must have the same number of columns.
    return QStringLiteral("SELECT * FROM (SELECT CODIGO \"Código\", DESCRICAO \"Município\", UF \"UF\"\n"
                          "                 FROM TALVO_FIN.CIDADE\n"
                          "               UNION\n"
                          "               SELECT 0, '<Todos>', '.' FROM DUAL) X\n"
                          " ORDER BY ")
        + d.nameOrder(QStringLiteral("X.\"Município\"")) + QStringLiteral(", X.\"UF\"");
}
QString PesquisaProduto(const tdb::Dialect& d)
{
    // The code of the "all" row is quoted here, unlike in the other lists, to match a product code
    // held as text.
    return QStringLiteral("SELECT * FROM (SELECT P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\"\n"
                          "                 FROM TALVO_VEN.PRODUTO P\n"
                          "               UNION\n"
                          "               SELECT '0', '<Todos>' FROM DUAL) X\n"
                          " ORDER BY ")
        + d.nameOrder(QStringLiteral("X.\"Descrição\""));
}

// The default width, 76 - 12 - 4 = 60, ends a label that starts at the margin 4 pixels short of
// the field column.
QLabel* rotulo(const QString& texto, QWidget* parent, int x, int y, int largura = kColunaCampo - kMargem - 4)
{
    auto* label = new QLabel(texto, parent);
    label->setGeometry(x, y, largura, kAlturaCampo);
    return label;
}

// Created empty: definirCamposCodigo() gives it the "all" text and SairCampoCodigo() the
// description of the code typed.
QLabel* descricao(const QString& nome, QWidget* parent, int x, int y, int largura)
{
    auto* label = new QLabel(parent);
    label->setObjectName(nome);
    QFont fonte = label->font();
    fonte.setBold(true);
    label->setFont(fonte);
    QPalette paleta = label->palette();
    paleta.setColor(QPalette::WindowText, formstyle::navy());
    label->setPalette(paleta);
    label->setGeometry(x, y, largura, kAlturaCampo);
    return label;
}

// Starts at 0, the code SairCampoCodigo() shows as "all".
TNumEdit* campoCodigo(const QString& nome, QWidget* parent, int x, int y, int largura = kLarguraCodigo)
{
    auto* edit = new TNumEdit(parent);
    edit->setObjectName(nome);
    edit->SetDecimals(0);
    edit->SetAlignment(Qt::AlignRight);
    edit->SetShowSeparator(true);
    edit->SetValue(0);
    edit->setGeometry(x, y, largura, kAlturaCampo);
    return edit;
}

QToolButton* botaoPesquisa(const QString& nome, QWidget* parent, int x, int y)
{
    auto* botao = new QToolButton(parent);
    botao->setObjectName(nome);
    botao->setIcon(glyphs::icon(glyphs::Glyph::Find));
    botao->setToolTip(kDicaPesquisa);
    botao->setAutoRaise(true);
    // Like a speed button it leaves the focus in the code field.
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setGeometry(x, y, kLarguraBotao, kAlturaCampo);
    return botao;
}

QGroupBox* grupo(const QString& nome, const QString& titulo, QWidget* parent, const QRect& geometria)
{
    auto* box = new QGroupBox(titulo, parent);
    box->setObjectName(nome);
    box->setGeometry(geometria);
    return box;
}

} // namespace

// The order of the steps matters. The controls must exist before definirCamposCodigo() stores
// pointers to them, ligarControles() makes its connections from that table, and
// SetEstiloRelatorio() needs both the mode buttons and the groups it shows or hides.
TF_RReportingMateriaPrima::TF_RReportingMateriaPrima(QWidget* owner) : TF_Print_Form5(owner)
{
    setObjectName(QStringLiteral("F_RReportingMateriaPrima"));
    Q_Empresa.setObjectName(QStringLiteral("Q_Empresa"));
    Q_UF.setObjectName(QStringLiteral("Q_UF"));
    Q_PrazoPagamento.setObjectName(QStringLiteral("Q_PrazoPagamento"));
    // The hooks hold a pointer to the window; the dataset is a member of it, so the hooks go no
    // later than the window does.
    Q_PrazoPagamento.setBeforePost([this](tdb::DataSet& ds) { Q_PrazoPagamentoBeforePost(ds); });
    Q_PrazoPagamento.setAfterPost([this](tdb::DataSet& ds) { Q_PrazoPagamentoAfterPost(ds); });
    Q_PrazoPagamento.setAfterDelete([this](tdb::DataSet& ds) { Q_PrazoPagamentoAfterDelete(ds); });

    // The controls stand at fixed pixel positions, so the window cannot be resized. In both modes
    // the lowest group ends at 264 (82 + 182 for the brackets, 214 + 50 for the product), 8 pixels
    // above the end of the client area of 272.
    setFixedSize(kLarguraCliente, TToolBarPanel::kHeight + kAlturaCliente);
    criarControles();
    definirCamposCodigo();
    ligarControles();
    definirOrdemTab();
    traduzirTitulo();
    criarDetalhamento();
    SetEstiloRelatorio(kEstiloSintetico);
}

// Deleting a child widget by hand also takes it off its parent's list of children, so Qt does not
// delete it a second time.
TF_RReportingMateriaPrima::~TF_RReportingMateriaPrima()
{
    // The grid works on Q_PrazoPagamento, a member that goes before the base
    // class destroys the child widgets: the grid goes first.
    delete gridPrazoPagamento;
}

// ---- Controls ---------------------------------------------------------------

void TF_RReportingMateriaPrima::criarControles()
{
    // Later siblings are stacked over earlier ones, so the analytical filters, created after the
    // bracket group, would cover it where they share its place; cxRGEstiloRelatorioClick() shows
    // one set at a time.
    QWidget* area = clientArea();
    criarCabecalho(area);
    criarPrazoPagamento(area);
    criarFornecedor(area);
    criarAbate(area);
    criarMateriaPrima(area);
}

void TF_RReportingMateriaPrima::criarCabecalho(QWidget* area)
{
    rotulo(QStringLiteral("Empresa"), area, kMargem, 8);
    DBLookupComboEmpresa = new CaixaEmpresa(area);
    DBLookupComboEmpresa->setObjectName(QStringLiteral("DBLookupComboEmpresa"));
    DBLookupComboEmpresa->setGeometry(kColunaCampo, 8, kLarguraCliente - kColunaCampo - kMargem, kAlturaCampo);

    // The period row lines up with the radio buttons of the mode group.
    constexpr int linhaPeriodo = 50;
    rotulo(QStringLiteral("Período"), area, kMargem, linhaPeriodo);
    cxDataInicial = new TCampoData(area);
    cxDataInicial->setObjectName(QStringLiteral("cxDataInicial"));
    cxDataInicial->setGeometry(kColunaCampo, linhaPeriodo, 96, kAlturaCampo);
    auto* ate = rotulo(QStringLiteral("a"), area, kColunaCampo + 96, linhaPeriodo, 16);
    ate->setAlignment(Qt::AlignCenter);
    cxDataFinal = new TCampoData(area);
    cxDataFinal->setObjectName(QStringLiteral("cxDataFinal"));
    // The first field is 96 wide and the "a" takes 16, hence the offset of 112.
    cxDataFinal->setGeometry(kColunaCampo + 112, linhaPeriodo, 96, kAlturaCampo);

    cxRGEstiloRelatorio = grupo(QStringLiteral("cxRGEstiloRelatorio"), QStringLiteral("Modo"), area,
                                QRect(306, 30, kLarguraCliente - 306 - kMargem, 46));
    rbAnalitico = new QRadioButton(QStringLiteral("Analítico"), cxRGEstiloRelatorio);
    rbAnalitico->setObjectName(QStringLiteral("rbAnalitico"));
    // Positions here are relative to the group, whose top is at 30: 50 - 30 + 1 = 21 puts the
    // buttons one pixel below the top of the date fields.
    rbAnalitico->setGeometry(10, linhaPeriodo - 30 + 1, 80, 19);
    rbSintetico = new QRadioButton(QStringLiteral("Sintético"), cxRGEstiloRelatorio);
    rbSintetico->setObjectName(QStringLiteral("rbSintetico"));
    rbSintetico->setGeometry(96, linhaPeriodo - 30 + 1, 80, 19);
    // The ids of the buttons are the report styles themselves, so EstiloRelatorio() is just
    // checkedId(). With no button checked that gives -1.
    m_estilos = new QButtonGroup(this);
    m_estilos->addButton(rbAnalitico, kEstiloAnalitico);
    m_estilos->addButton(rbSintetico, kEstiloSintetico);
}

// The supplier row has a panel of its own so that its label, field, button and name can be hidden
// in one call when the mode changes.
void TF_RReportingMateriaPrima::criarFornecedor(QWidget* area)
{
    pnlForn = new QWidget(area);
    pnlForn->setObjectName(QStringLiteral("pnlForn"));
    pnlForn->setGeometry(0, 82, kLarguraCliente, 27);
    rotulo(QStringLiteral("Fornecedor"), pnlForn, kMargem, 3);
    NumEdit4 = campoCodigo(QStringLiteral("NumEdit4"), pnlForn, kColunaCampo, 3);
    b_fornecedor = botaoPesquisa(QStringLiteral("b_fornecedor"), pnlForn, kColunaCampo + kLarguraCodigo + 2, 3);
    // 76 + 100 + 22 + 8 = 206, which leaves 500 - 206 - 12 = 282 for the name.
    const int x = kColunaCampo + kLarguraCodigo + kLarguraBotao + 8;
    lbFornecedor = descricao(QStringLiteral("lbFornecedor"), pnlForn, x, 3, kLarguraCliente - x - kMargem);
}

void TF_RReportingMateriaPrima::criarAbate(QWidget* area)
{
    cxGBanalitico = grupo(QStringLiteral("cxGBanalitico"), QStringLiteral("Abate"), area,
                          QRect(kGrupoX, 110, kGrupoLargura, 100));
    // Inside a group the columns line up with those of the window.
    const int m = kMargem - kGrupoX;
    const int c = kColunaCampo - kGrupoX;
    const int d = c + kLarguraCodigo + kLarguraBotao + 8;
    // 484 - 198 - 4 = 282, the width of the supplier's name. As the group starts at 8, the
    // descriptions also begin at the same 206 of the window.
    const int larguraDescricao = kGrupoLargura - d - m;

    rotulo(QStringLiteral("Espécie"), cxGBanalitico, m, 20);
    NumEdit3 = campoCodigo(QStringLiteral("NumEdit3"), cxGBanalitico, c, 20);
    SpeedButton2 = botaoPesquisa(QStringLiteral("SpeedButton2"), cxGBanalitico, c + kLarguraCodigo + 2, 20);
    lbEspecie = descricao(QStringLiteral("lbEspecie"), cxGBanalitico, d, 20, larguraDescricao);

    rotulo(QStringLiteral("Município"), cxGBanalitico, m, 46);
    NumEdit2 = campoCodigo(QStringLiteral("NumEdit2"), cxGBanalitico, c, 46);
    SpeedButton1 = botaoPesquisa(QStringLiteral("SpeedButton1"), cxGBanalitico, c + kLarguraCodigo + 2, 46);
    lbMunicipio = descricao(QStringLiteral("lbMunicipio"), cxGBanalitico, d, 46, larguraDescricao);

    rotulo(QStringLiteral("UF"), cxGBanalitico, m, 72);
    DBLookupComboBox2 = new QComboBox(cxGBanalitico);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    DBLookupComboBox2->setGeometry(c, 72, kLarguraCodigo + kLarguraBotao + 2, kAlturaCampo);
}

void TF_RReportingMateriaPrima::criarMateriaPrima(QWidget* area)
{
    grpMateriaPrima = grupo(QStringLiteral("grpMateriaPrima"), QStringLiteral("Matéria Prima"), area,
                            QRect(kGrupoX, 214, kGrupoLargura, 50));
    const int m = kMargem - kGrupoX;
    const int c = kColunaCampo - kGrupoX;
    // The wider code field pushes the description right: 68 + 170 + 22 + 8 = 268, leaving 484 -
    // 268 - 4 = 212 for it.
    const int d = c + kLarguraCodigoProduto + kLarguraBotao + 8;
    rotulo(QStringLiteral("Produto"), grpMateriaPrima, m, 20);
    NumEditprod = campoCodigo(QStringLiteral("NumEditprod"), grpMateriaPrima, c, 20, kLarguraCodigoProduto);
    btnProd = botaoPesquisa(QStringLiteral("btnProd"), grpMateriaPrima, c + kLarguraCodigoProduto + 2, 20);
    LabelProd = descricao(QStringLiteral("LabelProd"), grpMateriaPrima, d, 20, kGrupoLargura - d - m);
}

void TF_RReportingMateriaPrima::criarPrazoPagamento(QWidget* area)
{
    // The same place as the analytical filters, which take it in that mode.
    gpPrazoPagamento = grupo(QStringLiteral("gpPrazoPagamento"), QStringLiteral("Prazo Pagamento"), area,
                             QRect(kGrupoX, 82, kGrupoLargura, 182));
    gridPrazoPagamento = new TGradePrazoPagamento(Q_PrazoPagamento, gpPrazoPagamento);
    gridPrazoPagamento->setObjectName(QStringLiteral("gridPrazoPagamento"));
    gridPrazoPagamento->setGeometry(8, 20, 382, 154);
    gridPrazoPagamento->setColumnWidth(0, 180);
    gridPrazoPagamento->setColumnWidth(1, 86);
    gridPrazoPagamento->horizontalHeader()->setStretchLastSection(true);

    btnAlterar = new QPushButton(QStringLiteral("&Alterar"), gpPrazoPagamento);
    btnAlterar->setObjectName(QStringLiteral("btnAlterar"));
    btnAlterar->setToolTip(QStringLiteral("Atualizar parametros prazo pagamento"));
    // In a QDialog a push button is auto-default unless told otherwise, and Enter could then press
    // it while the user is in another field.
    btnAlterar->setAutoDefault(false);
    btnAlterar->setGeometry(398, 20, kGrupoLargura - 398 - 8, 26);

    chkGraficos = new QCheckBox(QStringLiteral("Gráficos"), gpPrazoPagamento);
    chkGraficos->setObjectName(QStringLiteral("chkGraficos"));
    chkGraficos->setToolTip(QStringLiteral("Página de gráficos depois do resumo"));
    chkGraficos->setGeometry(398, 54, kGrupoLargura - 398 - 8, 20);

    lbPrazosGravados = new QLabel(gpPrazoPagamento);
    lbPrazosGravados->setObjectName(QStringLiteral("lbPrazosGravados"));
    lbPrazosGravados->setGeometry(398, 82, kGrupoLargura - 398 - 8, 60);
    lbPrazosGravados->setWordWrap(true);
    lbPrazosGravados->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label keeps its text only while the dataset is in Browse; a change to another state
    // empties it. Giving the label as the context object ends the connection when the label is
    // destroyed.
    connect(&Q_PrazoPagamento, &tdb::DataSet::stateChanged, lbPrazosGravados, [this] {
        if (Q_PrazoPagamento.state() != tdb::DataSet::State::Browse)
            lbPrazosGravados->clear();
    });
}

// One table drives the four code fields. Each entry ties an edit, a button and a label to the
// table, description column and key column that SairCampoCodigo() looks up, then to the text for
// code 0 and the query behind the button. The values go in by position, so they must follow the
// order of the fields of CampoCodigo. Another code field needs an entry here and one in
// ligarControles().
void TF_RReportingMateriaPrima::definirCamposCodigo()
{
    m_campos[Fornecedor] = {NumEdit4, b_fornecedor, lbFornecedor, QStringLiteral("TALVO_MAT.FORNECEDOR"),
                            QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("<Todos>"),
                            PesquisaFornecedor};
    m_campos[Especie] = {NumEdit3, SpeedButton2, lbEspecie, QStringLiteral("TALVO_PEC.ESPECIE_GADO"),
                         QStringLiteral("DESCRICAO"), QStringLiteral("ID_ESPECIE_GADO"), QStringLiteral("<Todas>"),
                         PesquisaEspecie};
    m_campos[Municipio] = {NumEdit2, SpeedButton1, lbMunicipio, QStringLiteral("talvo_fin.cidade"),
                           QStringLiteral("DESCRICAO"), QStringLiteral("codigo"), QStringLiteral("<Todos>"),
                           PesquisaMunicipio};
    m_campos[Produto] = {NumEditprod, btnProd, LabelProd, QStringLiteral("TALVO_VEN.PRODUTO"),
                         QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("<Todos>"),
                         PesquisaProduto};
    // Code 0 was set when the fields were created, which does not pass through SairCampoCodigo(),
    // so the labels get their first text here.
    for (const CampoCodigo& c : m_campos)
        c.descricao->setText(c.textoTodos);
}

// Qt does not support exceptions that leave a slot, and handlers here do throw, as
// PesquisarCampoCodigo() does without its search window. For that reason the connections made here
// call their handlers through tapp::guarded, and a new one should do the same.
void TF_RReportingMateriaPrima::ligarControles()
{
    // Preview and print share one handler, which tells them apart by comparing the sender with
    // B_Imprime.
    bindVisualiza([this](QObject* sender) { B_VisualizaClick(sender); });
    bindImprime([this](QObject* sender) { B_VisualizaClick(sender); });

    // idClicked comes from a click, not from setChecked(), which is why SetEstiloRelatorio() calls
    // the handler itself.
    connect(m_estilos, &QButtonGroup::idClicked, this,
            [this] { tapp::guarded(this, [&] { cxRGEstiloRelatorioClick(cxRGEstiloRelatorio); }); });
    connect(DBLookupComboBox2, &QComboBox::currentIndexChanged, this,
            [this] { tapp::guarded(this, [&] { DBLookupComboBox2Change(); }); });

    using Saida = void (TF_RReportingMateriaPrima::*)(QObject*);
    using Tecla = void (TF_RReportingMateriaPrima::*)(QObject*, QKeyEvent*);
    using Clique = void (TF_RReportingMateriaPrima::*)(QObject*);
    struct Ligacao {
        Campo campo;
        Saida saida;
        Tecla tecla;
        Clique clique;
    };
    // Each row holds a field and the methods for leaving it, for a key pressed in it and for a
    // click on its button. The first and the last have the same signature, so the compiler would
    // not notice them exchanged.
    const Ligacao ligacoes[] = {
        {Fornecedor, &TF_RReportingMateriaPrima::NumEdit4Exit, &TF_RReportingMateriaPrima::NumEdit4KeyDown,
         &TF_RReportingMateriaPrima::b_fornecedorClick},
        {Especie, &TF_RReportingMateriaPrima::NumEdit3Exit, &TF_RReportingMateriaPrima::NumEdit3KeyDown,
         &TF_RReportingMateriaPrima::SpeedButton2Click},
        {Municipio, &TF_RReportingMateriaPrima::NumEdit2Exit, &TF_RReportingMateriaPrima::NumEdit2KeyDown,
         &TF_RReportingMateriaPrima::SpeedButton1Click},
        {Produto, &TF_RReportingMateriaPrima::NumEditprodExit, &TF_RReportingMateriaPrima::NumEditprodKeyDown,
         &TF_RReportingMateriaPrima::btnProdClick},
    };
    // The lambdas copy l, the whole row: the array is gone when this method returns, while the
    // connections last as long as the controls.
    for (const Ligacao& l : ligacoes) {
        TNumEdit* edit = campo(l.campo).edit;
        QToolButton* botao = campo(l.campo).botao;
        connect(edit, &TNumEdit::exited, this,
                [this, l, edit] { tapp::guarded(this, [&] { (this->*l.saida)(edit); }); });
        connect(edit, &TNumEdit::keyDown, this,
                [this, l, edit](QKeyEvent* e) { tapp::guarded(this, [&] { (this->*l.tecla)(edit, e); }); });
        connect(botao, &QToolButton::clicked, this,
                [this, l, botao] { tapp::guarded(this, [&] { (this->*l.clique)(botao); }); });
    }
    connect(btnAlterar, &QPushButton::clicked, this,
            [this] { tapp::guarded(this, [&] { btnAlterarClick(btnAlterar); }); });
    bindExportar([this](QObject* sender) { B_ExportarClick(sender); });
}

void TF_RReportingMateriaPrima::definirOrdemTab()
{
    // One chain holds the controls of both modes. Qt passes over hidden widgets, so Tab visits
    // only the filters of the mode in force. setTabOrder() links two widgets at a time, hence the
    // walk over neighbouring pairs.
    QWidget* const ordem[] = {DBLookupComboEmpresa, cxDataInicial, cxDataFinal, rbAnalitico, rbSintetico,
                              NumEdit4, NumEdit3, NumEdit2, DBLookupComboBox2, NumEditprod,
                              gridPrazoPagamento, btnAlterar, chkGraficos};
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

void TF_RReportingMateriaPrima::traduzirTitulo()
{
    // Entries apply in order, so this one wins over the base's "Relatorio".
    const QString titulo = QStringLiteral("Reporting Matéria-Prima");
    // The same title fills all three language slots, so the caption stays as it is when the
    // language changes.
    siLang_F_Print_Form5.add(QString(), QStringLiteral("caption"), {titulo, titulo, titulo});
    setWindowTitle(titulo);
}

// ---- Show and close ---------------------------------------------------------

void TF_RReportingMateriaPrima::FormShow(QObject* sender)
{
    // Each showing starts over with today as both dates and the summary mode. The code fields are
    // not reset here.
    TF_Print_Form5::FormShow(sender);
    DBLookupComboEmpresa->setFocus();
    const QDate hoje = QDate::currentDate();
    cxDataInicial->SetDate(hoje);
    cxDataFinal->SetDate(hoje);
    SetEstiloRelatorio(kEstiloSintetico);
    // Brackets that cannot be read now (a writer holds the table) must not
    // leave the company and the states unloaded: the error is shown once the
    // rest of the window is ready, and the grid stays unloaded until reloaded.
    std::exception_ptr falhaPrazos;
    try {
        AbrirPrazoPagamento();
    } catch (...) {
        falhaPrazos = std::current_exception();
    }
    CarregarEmpresas();
    CarregarUFs();
    // Kept because CodigoEmpresa() falls back on it when the list has no choice. That happens when
    // findData() does not find the company: it gives -1, which clears the selection.
    m_empresaSessao = EmpresaAtual();
    DBLookupComboEmpresa->setCurrentIndex(DBLookupComboEmpresa->findData(m_empresaSessao));
    if (falhaPrazos)
        std::rethrow_exception(falhaPrazos);
}

void TF_RReportingMateriaPrima::FormClose(QObject*)
{
    // Unsaved bracket edits go with the dataset.
    Q_PrazoPagamento.close();
    LiberarListaValores();
}

void TF_RReportingMateriaPrima::closeEvent(QCloseEvent* event)
{
    tapp::guarded(this, [&] { FormClose(this); });
    // Hidden, not destroyed: whoever created the window frees it.
    TF_Print_Form5::closeEvent(event);
}

void TF_RReportingMateriaPrima::CarregarEmpresas()
{
    // This runs at each showing, so the result of the last one is closed before the query is set
    // again. The code goes into the item as a double, the form in which CodigoEmpresa() reads it
    // back. The first item added to an empty combo becomes the current one, until FormShow()
    // selects the company of the session.
    Q_Empresa.close();
    Q_Empresa.setSql(SqlEmpresas());
    Q_Empresa.open();
    DBLookupComboEmpresa->clear();
    for (int r = 0; r < Q_Empresa.rowCount(); ++r)
        DBLookupComboEmpresa->addItem(Q_Empresa.value(r, 1).toString(), Q_Empresa.value(r, 0).toDouble());
}

void TF_RReportingMateriaPrima::CarregarUFs()
{
    Q_UF.close();
    Q_UF.setSql(SqlUFs());
    Q_UF.open();
    const int uf = Q_UF.fieldIndex(QStringLiteral("UF"));
    {
        // Clearing and filling the combo would fire currentIndexChanged and move Q_UF's current
        // row along the way. With the signals blocked the row is set once, by the explicit call at
        // the end.
        const QSignalBlocker bloqueio(DBLookupComboBox2);
        DBLookupComboBox2->clear();
        // One item for each row, in the order of the query: DBLookupComboBox2Change() uses the
        // index in the combo as the row number in Q_UF, so leaving out or sorting items here would
        // select the wrong state.
        for (int r = 0; r < Q_UF.rowCount(); ++r)
            DBLookupComboBox2->addItem(Q_UF.value(r, uf).toString(), Q_UF.value(r, uf).toString());
        DBLookupComboBox2->setCurrentIndex(Q_UF.isEmpty() ? -1 : 0);
    }
    DBLookupComboBox2Change();
}

void TF_RReportingMateriaPrima::DBLookupComboBox2Change()
{
    // The run reads from Q_UF's current row whether every state is meant.
    if (DBLookupComboBox2->currentIndex() >= 0)
        Q_UF.moveTo(DBLookupComboBox2->currentIndex());
}

// ---- Mode and filters -------------------------------------------------------

int TF_RReportingMateriaPrima::EstiloRelatorio() const { return m_estilos->checkedId(); }

// A style without a button leaves the choice as it was; the filters are then refreshed for the
// mode still in force.
void TF_RReportingMateriaPrima::SetEstiloRelatorio(int estilo)
{
    if (QAbstractButton* botao = m_estilos->button(estilo))
        botao->setChecked(true);
    cxRGEstiloRelatorioClick(cxRGEstiloRelatorio);
}

// Anything but the analytical style shows the brackets. Hiding a field does not clear it, so
// Filtros() still carries the codes typed for the analytical report when the summary runs.
void TF_RReportingMateriaPrima::cxRGEstiloRelatorioClick(QObject*)
{
    const bool analitico = EstiloRelatorio() == kEstiloAnalitico;
    cxGBanalitico->setVisible(analitico);
    grpMateriaPrima->setVisible(analitico);
    pnlForn->setVisible(analitico);
    // Covered by the filters, the grid must not take the focus through Tab.
    gpPrazoPagamento->setVisible(!analitico);
}

// Code 0, from the "< Todas >" row, is a choice like the others and is passed on as it is; the
// company of the session stands in only when nothing is selected.
double TF_RReportingMateriaPrima::CodigoEmpresa() const
{
    if (DBLookupComboEmpresa->currentIndex() < 0)
        return m_empresaSessao;
    return DBLookupComboEmpresa->currentData().toDouble();
}

FiltrosRelatorio TF_RReportingMateriaPrima::Filtros() const
{
    FiltrosRelatorio f;
    f.CodigoEmpresa = CodigoEmpresa();
    f.DataInicial = cxDataInicial->Date();
    f.DataFinal = cxDataFinal->Date();
    f.CodigoFornecedor = NumEdit4->Value();
    f.IdEspecieGado = NumEdit3->Value();
    f.Cidade = NumEdit2->Value();
    // Taken as text, unlike the other codes: a double holds whole numbers exactly only up to 2^53,
    // about 16 digits, and a product code can have 20.
    f.CodigoProduto = NumEditprod->IntegerText();
    // A record number below 0, as with an empty state list, counts as every state, and testing it
    // first keeps the field from being read without a current row. "Every state" is passed on as
    // "E", not as the text of the list.
    const bool todos = Q_UF.recNo() < 0 || Q_UF.fieldByName(QStringLiteral("UF")).AsString() == kTodosUF;
    f.UF = todos ? QStringLiteral("E") : DBLookupComboBox2->currentData().toString();
    return f;
}

TextosFiltroAnalitico TF_RReportingMateriaPrima::TextosFiltro() const
{
    TextosFiltroAnalitico t;
    // With nothing selected, the heading still names the company by its code in the form of the
    // list: 7 gives "(07)".
    t.Empresa = DBLookupComboEmpresa->currentIndex() < 0
        ? QStringLiteral("(%1)").arg(static_cast<qlonglong>(CodigoEmpresa()), 2, 10, QLatin1Char('0'))
        : DBLookupComboEmpresa->currentText();
    t.DataInicial = cxDataInicial->displayText();
    t.DataFinal = cxDataFinal->displayText();
    t.Fornecedor = lbFornecedor->text();
    t.Especie = lbEspecie->text();
    t.Municipio = lbMunicipio->text();
    t.UF = DBLookupComboBox2->currentText();
    t.CodigoProduto = NumEditprod->IntegerText();
    t.Produto = LabelProd->text();
    return t;
}

// ---- Code fields ------------------------------------------------------------

void TF_RReportingMateriaPrima::SairCampoCodigo(const CampoCodigo& c)
{
    // Codes go as their digits: a product code may be longer than a double holds.
    const QString codigo = c.edit->IntegerText();
    // Code 0 stands for the added "all" row, so it takes that text without a query.
    if (codigo == QLatin1String("0")) {
        c.descricao->setText(c.textoTodos);
        return;
    }
    // No match: an empty label, and the code stays as typed.
    c.descricao->setText(ValorCampo(c.tabela, c.campoDescricao, c.campoChave, QString(), codigo).toString());
}

// F3 clicks the button instead of calling the search, so the key follows the same guarded path as
// the mouse and does nothing while the button is disabled.
void TF_RReportingMateriaPrima::TeclaCampoCodigo(const CampoCodigo& c, QKeyEvent* event)
{
    if (event->key() == Qt::Key_F3)
        c.botao->click();
}

void TF_RReportingMateriaPrima::PesquisarCampoCodigo(const CampoCodigo& c)
{
    // The search window is a global pointer, so it is tested before use; the error reaches the
    // user through the guarded handler.
    if (!F_PesquisaGlobal5)
        throw tapp::Error(QStringLiteral("A janela de pesquisa não está disponível."));
    // The query is built at the click because the way to order names depends on the dialect of the
    // connected database. An answer that is null or invalid leaves the code and its label
    // untouched.
    const QVariant escolha = F_PesquisaGlobal5->Open(c.sqlPesquisa(Q_Empresa.database().dialect()), 1, 2, 1, pgWordSearch, QString());
    if (escolha.isNull() || !escolha.isValid())
        return;
    // An answer in text goes in as text, so that a long product code keeps all its digits; a
    // numeric one can go through a double. The label is then looked up just as when the user
    // leaves the field, since setting the value from code moves no focus.
    if (escolha.typeId() == QMetaType::QString)
        c.edit->SetValueText(escolha.toString());
    else
        c.edit->SetValue(escolha.toDouble());
    SairCampoCodigo(c);
}

// The fields differ only in their entry of m_campos, so these handlers do no more than pick it.
void TF_RReportingMateriaPrima::NumEdit4Exit(QObject*) { SairCampoCodigo(campo(Fornecedor)); }
void TF_RReportingMateriaPrima::NumEdit3Exit(QObject*) { SairCampoCodigo(campo(Especie)); }
void TF_RReportingMateriaPrima::NumEdit2Exit(QObject*) { SairCampoCodigo(campo(Municipio)); }
void TF_RReportingMateriaPrima::NumEditprodExit(QObject*) { SairCampoCodigo(campo(Produto)); }

void TF_RReportingMateriaPrima::NumEdit4KeyDown(QObject*, QKeyEvent* e) { TeclaCampoCodigo(campo(Fornecedor), e); }
void TF_RReportingMateriaPrima::NumEdit3KeyDown(QObject*, QKeyEvent* e) { TeclaCampoCodigo(campo(Especie), e); }
void TF_RReportingMateriaPrima::NumEdit2KeyDown(QObject*, QKeyEvent* e) { TeclaCampoCodigo(campo(Municipio), e); }
void TF_RReportingMateriaPrima::NumEditprodKeyDown(QObject*, QKeyEvent* e) { TeclaCampoCodigo(campo(Produto), e); }

void TF_RReportingMateriaPrima::b_fornecedorClick(QObject*) { PesquisarCampoCodigo(campo(Fornecedor)); }
void TF_RReportingMateriaPrima::SpeedButton2Click(QObject*) { PesquisarCampoCodigo(campo(Especie)); }
void TF_RReportingMateriaPrima::SpeedButton1Click(QObject*) { PesquisarCampoCodigo(campo(Municipio)); }
void TF_RReportingMateriaPrima::btnProdClick(QObject*) { PesquisarCampoCodigo(campo(Produto)); }

// ---- Report run -------------------------------------------------------------

void TF_RReportingMateriaPrima::B_VisualizaClick(QObject* sender)
{
    // The dates are checked before the progress exists and before anything is read.
    ValidarDatas();
    const int estilo = EstiloRelatorio();
    if (estilo != kEstiloAnalitico && estilo != kEstiloSintetico)
        return;
    // Cancel in the progress dialog ends the run silently wherever it stands:
    // no preview, no printing, the window as it was.
    TProgressoRelatorio andamento(this, IdiomaAtivo(), AtrasoProgressoMs);
    // A pointer, because the report is chosen inside the lambda below, where a reference declared
    // out here could not be bound. Both branches of the lambda set it.
    trep::Report* preparado = nullptr;
    // Checked before the snapshot begins, so that a reload of the brackets does not happen inside
    // it.
    if (estilo == kEstiloSintetico)
        ExigirPrazos();
    // Every block of the report from one state of the plant, whatever others
    // save while it runs.
    tdb::readInSnapshot(Analitico.Q_Analitico.database(), [&] {
        preparado = estilo == kEstiloAnalitico ? &PrepararAnalitico(andamento) : &PrepararSintetico(andamento);
    });
    trep::Report& relatorio = *preparado;
    Montar(relatorio, andamento);
    // The progress ends before the preview or the printer takes over, so that it does not stand
    // over them.
    andamento.finish();
    if (sender == B_Imprime)
        Imprimir(relatorio);
    else
        Visualizar(relatorio);
}

// Validity comes before order, as comparing an invalid date means nothing. Equal dates pass and
// give a period of one day. On an error the focus goes to the first date, whichever of the two is
// wrong, and tapp::Abort() ends the whole run, which is why callers have no result to test.
void TF_RReportingMateriaPrima::ValidarDatas()
{
    const QDate inicial = cxDataInicial->Date();
    const QDate final = cxDataFinal->Date();
    QString erro;
    if (!inicial.isValid() || !final.isValid())
        erro = MensagemDataInvalida;
    else if (final < inicial)
        erro = MensagemOrdemDatas;
    if (erro.isEmpty())
        return;
    tapp::Dialogs::instance().messageDlg(erro, tapp::MsgType::Error, tapp::mbOK);
    cxDataInicial->setFocus();
    tapp::Abort();
}

trep::Report& TF_RReportingMateriaPrima::PrepararAnalitico(TProgressoRelatorio& andamento)
{
    {
        // The inner block destroys leitura as soon as the query is done, so the report is built
        // without it. The same pattern surrounds the other reads.
        LeituraAcompanhada leitura({&Analitico.Q_Analitico}, &andamento);
        Analitico.Executar(Filtros());
    }
    return relatorios().RelatorioAnalitico(Analitico, ComporCabecalhoAnalitico(TextosFiltro()));
}

trep::Report& TF_RReportingMateriaPrima::PrepararSintetico(TProgressoRelatorio& andamento)
{
    const FiltrosRelatorio filtros = Filtros();
    PrepararDadosSintetico(filtros, andamento);
    // The monthly queries run only when the box is checked. A null pointer tells the report that
    // there are no charts, so rows that Graficos may hold from an earlier run are not used. In a
    // preview this read falls within the same snapshot as the summary.
    const bool graficos = chkGraficos->isChecked();
    if (graficos) {
        LeituraAcompanhada leitura({&Graficos.Q_AbateMensal, &Graficos.Q_ComprasMensal}, &andamento);
        Graficos.Abrir(filtros);
    }
    return relatorios().RelatorioSintetico(Sintetico, graficos ? &Graficos : nullptr);
}

void TF_RReportingMateriaPrima::ExigirPrazos()
{
    // Without its brackets the summary would split nothing by term.
    if (!Q_PrazoPagamento.active()) {
        // The run ends here even if the reload succeeds: the report has to be asked for again once
        // the brackets are there.
        RecarregarPrazoPagamento(PerguntaRecarregarPrazosRelatorio);
        tapp::Abort();
    }
}

void TF_RReportingMateriaPrima::PrepararDadosSintetico(const FiltrosRelatorio& filtros, TProgressoRelatorio& andamento)
{
    // Both callers have made this check already; it stands here too because the split at the end
    // reads the bracket dataset.
    ExigirPrazos();
    {
        LeituraAcompanhada leitura({&Sintetico.Q_Relatorio, &Sintetico.Q_AbateEValores, &Sintetico.Q_Compras}, &andamento);
        Sintetico.AbrirDados(filtros);
    }
    // The warning comes without the hourglass or the progress over it.
    if (Sintetico.SemDados()) {
        andamento.finish();
        tapp::Dialogs::instance().messageDlg(DadosSintetico::MensagemSemDados, tapp::MsgType::Warning, tapp::mbOK);
        tapp::Abort();
    }
    // Comes last because it splits the values just read by the brackets, so it needs both the rows
    // and an open bracket dataset.
    Sintetico.GerarResumoPorPrazo(Q_PrazoPagamento);
}

void TF_RReportingMateriaPrima::B_ExportarClick(QObject*)
{
    ValidarDatas();
    const int estilo = EstiloRelatorio();
    if (estilo != kEstiloAnalitico && estilo != kEstiloSintetico)
        return;
    // The data first: a period without data says so before any file is asked for.
    {
        if (estilo == kEstiloSintetico)
            ExigirPrazos();
        // Lives only in this block, so it is gone before the file dialog and the questions that
        // follow.
        TProgressoRelatorio andamento(this, IdiomaAtivo(), AtrasoProgressoMs);
        tdb::readInSnapshot(Analitico.Q_Analitico.database(), [&] {
            // Only data is read here, no report is built: a spreadsheet is written straight from
            // the datasets, and ExportarPdf() builds the report from the same rows if a PDF is
            // chosen.
            if (estilo == kEstiloSintetico) {
                PrepararDadosSintetico(Filtros(), andamento);
            } else {
                LeituraAcompanhada leitura({&Analitico.Q_Analitico}, &andamento);
                Analitico.Executar(Filtros());
            }
        });
        andamento.finish();
    }
    tapp::Dialogs& dialogos = tapp::Dialogs::instance();
    const QString arquivo = dialogos.saveFileName(this, QStringLiteral("xlsx"), NomeExportacao(estilo, QStringLiteral("xlsx")),
                                                  TiposExportacao());
    // An empty name means that no file was chosen; the export ends with nothing written.
    if (arquivo.isEmpty())
        return;
    const QString sobrescrever =
        QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
    // Any answer but Yes leaves the existing file as it is and ends the export, without a second
    // chance to name another file.
    if (QFileInfo::exists(arquivo)
        && dialogos.messageDlg(sobrescrever, tapp::MsgType::Warning, tapp::mbYes | tapp::mbNo) != tapp::mbYes)
        return;
    // The suffix alone decides the format, in upper or lower case: "Resumo.PDF" gives a PDF, while
    // another suffix, or none, gives a spreadsheet.
    if (QFileInfo(arquivo).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        ExportarPdf(estilo, arquivo);
    } else {
        // Ends with this block, so the closing message appears under the normal cursor.
        tapp::HourglassCursor ampulheta;
        if (estilo == kEstiloSintetico) {
            planilharesumo::gravar(Sintetico, arquivo);
        } else {
            // The labels are set on the dataset before the write, because the sheet is made
            // directly from that dataset and not from a report.
            RB_Analitico::RotularCampos(Analitico.Q_Analitico);
            txlsx::Workbook xls;
            exportacao::gravarPlanilhaTipada(xls, Analitico.Q_Analitico, arquivo);
        }
    }
    // Both formats come through here, and an exception from either write skips it.
    dialogos.messageDlg(QStringLiteral("Relatório exportado com sucesso"), tapp::MsgType::Information, tapp::mbOK);
}

QStringList TF_RReportingMateriaPrima::TiposExportacao() const
{
    return exportacao::tiposArquivo(IdiomaAtivo());
}

// "<report> - <company> - <period>.<ext>", the company as its list shows it.
QString TF_RReportingMateriaPrima::NomeExportacao(int estilo, const QString& extensao) const
{
    const QString titulo = estilo == kEstiloSintetico ? RB_Relatorio::Titulo : RB_Analitico::Titulo;
    const QString periodo = DadosSintetico::TextoPeriodo(cxDataInicial->Date(), cxDataFinal->Date());
    QString empresa = DBLookupComboEmpresa->currentText();
    // Windows does not allow "<" or ">" in a file name; "< Todas >" is left as " Todas ".
    empresa.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    return exportacao::nomeArquivoSugerido({titulo, empresa, periodo}, extensao);
}

// The report the preview would show, laid out under the run's progress, into
// a PDF file; the data is the one the export has just read.
void TF_RReportingMateriaPrima::ExportarPdf(int estilo, const QString& arquivo)
{
    TProgressoRelatorio andamento(this, IdiomaAtivo(), AtrasoProgressoMs);
    trep::Report* relatorio = nullptr;
    if (estilo == kEstiloSintetico) {
        // The charts are read only now because the spreadsheet is written from the summary alone
        // and has no use for them; the rows of the summary itself are not read again.
        const bool graficos = chkGraficos->isChecked();
        if (graficos) {
            LeituraAcompanhada leitura({&Graficos.Q_AbateMensal, &Graficos.Q_ComprasMensal}, &andamento);
            Graficos.Abrir(Filtros());
        }
        relatorio = &relatorios().RelatorioSintetico(Sintetico, graficos ? &Graficos : nullptr);
    } else {
        relatorio = &relatorios().RelatorioAnalitico(Analitico, ComporCabecalhoAnalitico(TextosFiltro()));
    }
    Montar(*relatorio, andamento);
    andamento.finish();
    // Writing the file comes after the progress has finished, so the hourglass is what shows that
    // work still goes on.
    tapp::HourglassCursor ampulheta;
    exportacao::gravarPdf(*relatorio, arquivo);
}

// Lays the report out under the run's progress, so that the preview or the
// printer gets a finished document.
void TF_RReportingMateriaPrima::Montar(trep::Report& relatorio, TProgressoRelatorio& andamento)
{
    // Takes the progress off the report on every way out, a cancelled layout included. The report
    // outlives this call, while the progress is a local of the caller, so a pointer left behind
    // would dangle.
    struct Acompanhar {
        trep::Report& r;
        ~Acompanhar() { r.setProgress(nullptr); }
    } acompanhar{relatorio};
    relatorio.setProgress(&andamento);
    relatorio.prepare();
}

int TF_RReportingMateriaPrima::IdiomaAtivo() const
{
    // Languages count from 1, and 1 is also the answer while the library module or its dispatcher
    // does not exist.
    if (DataModule_Library && DataModule_Library->siLangDispatcher_Main)
        return DataModule_Library->siLangDispatcher_Main->activeLanguage();
    return 1;
}

// Takes ownership and destroys the object held before, so call it while no report is in use.
// Passing null makes relatorios() create the standard one again at the next run.
void TF_RReportingMateriaPrima::setRelatorios(std::unique_ptr<IRelatoriosReporting> relatorios)
{
    m_relatorios = std::move(relatorios);
}

// Created at the first report instead of with the window, then kept for later runs; an object
// given to setRelatorios() beforehand is used in its place.
IRelatoriosReporting& TF_RReportingMateriaPrima::relatorios()
{
    if (!m_relatorios)
        m_relatorios = CriarRelatoriosReporting();
    return *m_relatorios;
}

void TF_RReportingMateriaPrima::Imprimir(trep::Report& relatorio)
{
    relatorio.setAllowPrintToFile(true);
    relatorio.setDeviceType(QStringLiteral("Printer"));
    relatorio.send(relatorio.deviceType());
}

void TF_RReportingMateriaPrima::Visualizar(trep::Report& relatorio, const QString& dica)
{
    relatorio.setDeviceType(QStringLiteral("Screen"));
    // Released on every way out, an error inside the preview included.
    const std::unique_ptr<TF_Preview> preview = std::make_unique<TF_Preview>(this);
    // The links are connected before Execute(), as the preview is destroyed soon after that
    // returns. A caller without a hint of its own gets the text of acDetalharLinha;
    // DetalharResumo() passes the one for opening the analytical report.
    LigarDetalhamento(*preview, dica.isEmpty() ? acDetalharLinha->text() : dica);
    preview->Execute(&relatorio);
}

// ---- Drill-down from the summary ------------------------------------------------

void TF_RReportingMateriaPrima::criarDetalhamento()
{
    const int idioma = siLang_F_Print_Form5.language();
    // Registers the texts under the action's object name, so the language table can find it later,
    // and sets the one for the current language: language 2 takes index 1, and a language outside
    // the list takes the first text. The window is the parent and frees the action.
    auto acao = [&](const char* nome, const QStringList& textos) {
        QAction* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(nome));
        siLang_F_Print_Form5.add(a->objectName(), QStringLiteral("caption"), textos);
        // The table was applied before this entry existed.
        a->setText(textos.value(idioma - 1, textos.first()));
        return a;
    };
    acDetalharLinha = acao("acDetalharLinha", TextosDetalharLinha());
    acAbrirAnalitico = acao("acAbrirAnalitico", TextosAbrirAnalitico());
}

void TF_RReportingMateriaPrima::LigarDetalhamento(TF_Preview& preview, const QString& dica)
{
    preview.ppViewer1->setLinkToolTip(dica);
    // The run's selections, as they were when its report was prepared.
    const FiltrosRelatorio filtros = Filtros();
    const TextosFiltroAnalitico textos = TextosFiltro();
    // Becomes null by itself if the preview is destroyed, in which case the progress of a
    // drill-down is placed over this window.
    QPointer<TF_Preview> dono(&preview);
    // The type of the link's value says which step it asks for: VinculoAnalitico goes from a
    // summary line to its detail page, PedidoAnalitico from that page to the analytical report. A
    // value of another type is ignored. Visualizar() connects each preview it opens, so the links
    // on the detail page work through this same handler.
    connect(preview.ppViewer1, &trep::Viewer::linkActivated, this, [this, dono, filtros, textos](const QVariant& alvo) {
        if (alvo.metaType() == QMetaType::fromType<VinculoAnalitico>())
            tapp::guarded(this, [&] { DetalharResumo(alvo.value<VinculoAnalitico>(), filtros, dono); });
        else if (alvo.metaType() == QMetaType::fromType<PedidoAnalitico>())
            tapp::guarded(this, [&] { AbrirAnaliticoDetalhe(alvo.value<PedidoAnalitico>().vinculo, filtros, textos, dono); });
    });
}

// The drilled page of a summary line, read under the run's progress (Cancel
// ends it silently) over the preview the link was in.
void TF_RReportingMateriaPrima::DetalharResumo(const VinculoAnalitico& vinculo, const FiltrosRelatorio& resumo,
                                               QWidget* dono)
{
    TProgressoRelatorio andamento(dono ? dono : this, IdiomaAtivo(), AtrasoProgressoMs);
    // The company is named as in the summary's own first row, so the two pages agree; the name
    // stays empty if the summary is closed or has no rows.
    const QString empresa = Sintetico.Q_Relatorio.active() && !Sintetico.Q_Relatorio.isEmpty()
        ? Sintetico.Q_Relatorio.value(0, Sintetico.Q_Relatorio.fieldIndex(QStringLiteral("P_EMPRESA"))).toString()
        : QString();
    Detalhe.Executar(resumo, vinculo, empresa, &andamento);
    // One report object, bound to the Detalhe member, serves all drilled lines. Executar() has
    // just refilled Detalhe, and Definir() sets the report up for the line at hand before it is
    // laid out.
    if (!m_rbDetalhe)
        m_rbDetalhe = std::make_unique<RB_Detalhe>(Detalhe);
    m_rbDetalhe->Definir(vinculo, acAbrirAnalitico->text(), TextoSemAnalitico(IdiomaAtivo()));
    trep::Report& relatorio = m_rbDetalhe->report();
    Montar(relatorio, andamento);
    andamento.finish();
    Visualizar(relatorio, acAbrirAnalitico->text());
}

// The analytical report of a drilled line's selection, with its progress
// over the drilled page.
void TF_RReportingMateriaPrima::AbrirAnaliticoDetalhe(const VinculoAnalitico& vinculo, const FiltrosRelatorio& resumo,
                                                      const TextosFiltroAnalitico& textos, QWidget* dono)
{
    TProgressoRelatorio andamento(dono ? dono : this, IdiomaAtivo(), AtrasoProgressoMs);
    {
        // FiltrosDetalhe() combines the filters of the preview's run with the drilled line, and
        // CabecalhoDetalhe() does the same for the heading, so rows and heading describe one
        // selection. The rows go into the same Analitico member that a run from the window uses.
        LeituraAcompanhada leitura({&Analitico.Q_Analitico}, &andamento);
        Analitico.Executar(FiltrosDetalhe(resumo, vinculo));
    }
    trep::Report& relatorio = relatorios().RelatorioAnalitico(Analitico, CabecalhoDetalhe(textos, vinculo));
    Montar(relatorio, andamento);
    andamento.finish();
    Visualizar(relatorio);
}
