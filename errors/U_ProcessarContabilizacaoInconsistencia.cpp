/*
 * Lets the user look through and print the recorded accounting inconsistencies. One query supplies
 * both the grid, through a dataset model, and the report, through a small pipeline, so both show
 * the same rows. The constructor builds the query, tool bar, grid and report in that order and
 * opens the query last. RevisarInconsistencias, installed as the error window's review hook,
 * creates the window, reads the rows afresh and shows it only if there are some.
 */
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"

#include "data/DatabaseRoutines.h"
#include "errors/U_Erro.h"
#include "forms/ExportacaoRelatorio.h"
#include "forms/SpeedButton.h"
#include "forms/ToolBarPanel.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/app/FormatSettings.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/Query.h"
#include "platform/report/DisplayMask.h"
#include "platform/report/Pipeline.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <iterator>

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

// i.* brings the full descricao_erro, which the report prints; the added descricao holds its first
// 250 characters for the grid.
const QStringList kSqlInconsistencia{
    QStringLiteral("select i.*,"),
    QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
    QStringLiteral("  from talvo_fis.inconsistencia_contabilizacao i"),
    QStringLiteral("order by i.data,"),
    QStringLiteral("         i.especie"),
    QStringLiteral(" "),
};

struct ColunaGrade {
    const char* campo;
    const char* titulo;
    int largura;  // 0: the rest of the grid
    Qt::Alignment alinhamento;
};

// The position here is both the model column and the header section. "Empresa" must stay first,
// because posicionarTotal uses section 0, and the entry of width 0 must stay last, because the
// grid stretches its last section.
const ColunaGrade kColunas[] = {
    {"CODIGO_EMPRESA", "Empresa", 76, Qt::AlignRight | Qt::AlignVCenter},
    {"DATA", "Data", 74, Qt::AlignLeft | Qt::AlignVCenter},
    {"CHAVE", "Chave", 69, Qt::AlignRight | Qt::AlignVCenter},
    {"ESPECIE", "Espécie", 126, Qt::AlignLeft | Qt::AlignVCenter},
    {"DOCUMENTO", "Documento", 146, Qt::AlignLeft | Qt::AlignVCenter},
    {"DESCRICAO", "Descrição", 0, Qt::AlignLeft | Qt::AlignVCenter},
};

const char* kEstiloGrade = R"(
QTableView { gridline-color: #c5d4ea; selection-background-color: #fbe5a3; selection-color: black;
             alternate-background-color: #f3f7fd; }
QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f8fe, stop:1 #cbdcf4);
                       border: none; border-right: 1px solid #9eb6da; border-bottom: 1px solid #7f9db9;
                       padding: 3px; }
)";

// The selector works by object name, so it must match the name montarGrade gives the footer.
const char* kEstiloRodape = R"(
QWidget#cxGrid1Rodape { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e4edfa, stop:1 #cbdcf4);
                        border-top: 1px solid #7f9db9; }
)";

// The query's rows as the report reads them: the same rows, in the same
// order, as the grid shows.
class PipelineConsulta : public trep::Pipeline {
public:
    // Holds a reference, not a copy, so the query must outlive the pipeline. It does in this
    // window: the query is a QObject child, deleted after the window's own members.
    PipelineConsulta(const tdb::DataSet& consulta, const QString& nome) : Pipeline(nome), m_consulta(consulta) {}

    // A closed query reports no rows, so the report body is then empty.
    int rowCount() const override { return m_consulta.active() ? m_consulta.rowCount() : 0; }
    QStringList fieldNames() const override { return m_consulta.fieldNames(); }
    QVariant value(int row, int column) const override { return m_consulta.value(row, column); }
    using Pipeline::value;

private:
    const tdb::DataSet& m_consulta;
};

// The review window for the span of one review; released on every way out.
class JanelaRevisao {
public:
    // If the window's constructor throws, for example because a query in FormCreate fails, the
    // global pointer is not set and there is nothing to release.
    JanelaRevisao()
        : m_janela(new TF_ProcessarContabilizacaoInconsistencia(tapp::Application::instance().applicationWindow()))
    {
        F_ProcessarContabilizacaoInconsistencia = m_janela;
    }
    ~JanelaRevisao()
    {
        // Cleared before the delete, so the global does not point at a window that is being
        // destroyed.
        F_ProcessarContabilizacaoInconsistencia = nullptr;
        delete m_janela.data();
    }
    // With a copy, the first holder to end would delete the window while the other still used it.
    JanelaRevisao(const JanelaRevisao&) = delete;
    JanelaRevisao& operator=(const JanelaRevisao&) = delete;

    TF_ProcessarContabilizacaoInconsistencia& operator*() const { return *m_janela; }

private:
    // Becomes null if the window is deleted elsewhere, such as by its parent, and the delete in
    // the destructor then does nothing.
    QPointer<TF_ProcessarContabilizacaoInconsistencia> m_janela;
};

} // namespace

// The query comes first because the grid's model and the report's pipeline both take it.
// FormCreate comes last: it opens the query, by which time the columns and the total label must
// exist.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    resize(kClientWidth, kClientHeight);

    Q_Inconsistencia = new tdb::Query(QStringLiteral("Data_Base"), this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setSql(kSqlInconsistencia);

    montarToolBar();
    montarGrade();
    montarRelatorio();
    FormCreate(this);
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::montarToolBar()
{
    ToolButton1 = Panel_ToolBar->addDivider(QStringLiteral("ToolButton1"));
    B_Imprime = new TSpeedButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                 QStringLiteral("Imprimir o relatório"), glyphs::Glyph::Print, Panel_ToolBar->toolBar());
    Panel_ToolBar->addItem(B_Imprime);
    // Qt does not support exceptions leaving a slot, so the click is run through tapp::guarded and
    // not connected directly.
    connect(B_Imprime, &QAbstractButton::clicked, this,
            [this] { tapp::guarded(this, [&] { B_ImprimeClick(B_Imprime); }); });
}

// Builds the grid over the query's model, with a footer strip below it that holds the row count.
// The strip is a separate widget, so signals from the header and the scroll bar have to keep its
// label in line with the grid.
void TF_ProcessarContabilizacaoInconsistencia::montarGrade()
{
    DS_Inconsistencia = new tdb::DataSetModel(Q_Inconsistencia, this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    QVector<tdb::DataSetModel::Column> colunas;
    // Titles are centred, cells follow the table. The titles contain accented letters and are read
    // as UTF-8; the field names are plain ASCII.
    for (const ColunaGrade& c : kColunas)
        colunas.push_back({QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), Qt::AlignCenter, c.alinhamento});
    DS_Inconsistencia->setColumns(colunas);

    cxGrid1 = new QTableView(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(DS_Inconsistencia);
    cxGrid1->setStyleSheet(QString::fromLatin1(kEstiloGrade));
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setWordWrap(false);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setDefaultSectionSize(cxGrid1->fontMetrics().height() + 6);
    QHeaderView* titulos = cxGrid1->horizontalHeader();
    // The last section takes what the others leave: they use 76 + 74 + 69 + 126 + 146 = 491
    // pixels, and "Descrição" gets the rest.
    titulos->setStretchLastSection(true);
    for (int i = 0; i < static_cast<int>(std::size(kColunas)); ++i) {
        if (kColunas[i].largura > 0)
            titulos->resizeSection(i, kColunas[i].largura);
    }

    m_rodapeGrade = new QWidget(clientArea());
    m_rodapeGrade->setObjectName(QStringLiteral("cxGrid1Rodape"));
    m_rodapeGrade->setAttribute(Qt::WA_StyledBackground);
    m_rodapeGrade->setStyleSheet(QString::fromLatin1(kEstiloRodape));
    m_rodapeGrade->setFixedHeight(cxGrid1->fontMetrics().height() + 8);
    cxGrid1Total = new QLabel(m_rodapeGrade);
    cxGrid1Total->setObjectName(QStringLiteral("cxGrid1Total"));
    cxGrid1Total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch factor of 1 gives spare height to the grid; the footer keeps its fixed height.
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(m_rodapeGrade);

    // A change in the data updates the count, while resizing a section or scrolling sideways only
    // moves the label.
    connect(Q_Inconsistencia, &tdb::DataSet::dataChanged, this, [this] { atualizarTotal(); });
    connect(titulos, &QHeaderView::sectionResized, this, [this] { posicionarTotal(); });
    connect(cxGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { posicionarTotal(); });
    // The query is still closed here, so the label starts with a count of 0.
    atualizarTotal();
}

// Lays out the report: page header with column titles, one detail row per record, page footer.
// Titles and detail fields are placed separately, so moving a column means changing both its entry
// in titulos and its detail field.
void TF_ProcessarContabilizacaoInconsistencia::montarRelatorio()
{
    // Made before the definition uses it, because the body is given a plain pointer while the
    // window keeps ownership.
    Q_Relatorio = std::make_unique<PipelineConsulta>(*Q_Inconsistencia, QStringLiteral("Q_Relatorio"));
    trep::ReportDefinition& def = Relatorio.definition();
    // Margins left, top, right, bottom.
    def.page() = trep::PageSetup::a4Portrait({6.35, 6.35, 6.35, 19.05});
    def.setTitle(QStringLiteral("Relação Inconsistências Contabilização"));
    def.body().setPipeline(Q_Relatorio.get());
    def.setBeforePrint([this] { RelatorioBeforePrint(this); });

    const trep::Font arial8 = trep::Font::arial(8);
    const trep::Font arial9 = trep::Font::arial(9);
    const trep::Font italico9 = arial9.italic();

    trep::Band& cabecalho = def.pageHeader();
    cabecalho.setHeight(38.1);
    cabecalho.addLabel({99.7, 11.4, 97.1, 6.0}, QStringLiteral("Relação Inconsistências Contabilização"),
                       trep::Font::arial(14).bold(), trep::Align::Right)
        .setAutoSize(true);
    cabecalho.addHLine(0.3, 18.3, 202.1, 0.75);
    cabecalho.addLabel({0.8, 20.6, 14.0, 4.0}, QStringLiteral("Empresa:"), italico9).setAutoSize(true);
    // This label and the period label are kept by pointer so that RelatorioBeforePrint can replace
    // the "-" with the real texts.
    pplbEmpresa = &cabecalho.addLabel({15.6, 20.6, 113.2, 4.0}, QStringLiteral("-"), italico9);
    pplbEmpresa->setName(QStringLiteral("pplbEmpresa"));
    cabecalho.addLabel({2.1, 25.4, 12.7, 4.0}, QStringLiteral("Período:"), italico9).setAutoSize(true);
    pplbPeriodo = &cabecalho.addLabel({15.6, 25.4, 67.7, 4.0}, QStringLiteral("-"), italico9);
    pplbPeriodo->setName(QStringLiteral("pplbPeriodo"));
    cabecalho.addHLine(0, 32.8, 202.1, 0.75);
    cabecalho.addHLine(0, 37.3, 202.1, 0.75);
    const struct {
        double esquerda, largura;
        const char* texto;
    } titulos[] = {{0.8, 12.0, "Empresa"}, {13.2, 17.0, "Data"},     {40.2, 9.0, "Chave"},
                   {49.5, 36.0, "Espécie"}, {86.5, 21.0, "Documento"}, {108.0, 85.5, "Descrição"}};
    // The titles sit between the two lines drawn above: they start at 33.3 and end at 36.9, with
    // the lines at 32.8 and 37.3.
    for (const auto& t : titulos)
        cabecalho.addLabel({t.esquerda, 33.3, t.largura, 3.6}, QString::fromUtf8(t.texto), arial8).setAutoSize(true);

    trep::Band& detalhe = def.body().detail();
    detalhe.setHeight(3.7);
    detalhe.addDBText({0.5, 0, 11.1, 3.7}, QStringLiteral("CODIGO_EMPRESA"), arial8, trep::Align::Right);
    detalhe.addDBText({13.2, 0, 16.9, 3.7}, QStringLiteral("DATA"), arial8);
    detalhe.addDBText({31.0, 0, 17.5, 3.7}, QStringLiteral("CHAVE"), arial8, trep::Align::Right);
    detalhe.addDBText({49.2, 0, 36.0, 3.7}, QStringLiteral("ESPECIE"), arial8);
    detalhe.addDBText({86.5, 0, 20.6, 3.7}, QStringLiteral("DOCUMENTO"), arial8);
    // Prints the whole error text with stretching on, unlike the grid, which shows the shortened
    // field.
    detalhe.addMemo({108.0, 0, 85.5, 3.7}, QStringLiteral("DESCRICAO_ERRO"), arial8).setStretch(true);

    trep::Band& rodape = def.pageFooter();
    rodape.setHeight(5.0);
    rodape.addHLine(0, 0, 202.1, 0.75);
    rodape.addLabel({0, 0.5, 52.7, 4.0}, QStringLiteral("Talvo - Sistemas Corporativos - RB"), arial9);
    rodape.addLabel({138.4, 0.5, 15.0, 4.0}, QStringLiteral("Emissão:"), arial9).setAutoSize(true);
    rodape.addSystemVariable({153.7, 0.5, 24.0, 4.0}, trep::SystemValue::PrintDate, arial9);
    rodape.addLabel({178.9, 0.5, 15.0, 4.0}, QStringLiteral("Pag.:"), arial9).setAutoSize(true);
    rodape.addSystemVariable({195.0, 0.5, 7.1, 4.0}, trep::SystemValue::PageNumber, arial9, trep::Align::Right);
}

// Company and period are read once, when the window is made, so the printed header keeps them even
// if the session's company changes later. With no company set the code is 0 and the name becomes
// "<Todas>".
void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject*)
{
    // The inherited creation step already ran in TF_Single_Form5's constructor.
    sEmpresaContabil = NomeEmpresa(EmpresaAtual());
    // The period's ends are two separate readings of the server's clock, not dates from the rows;
    // they normally give the same day and differ when midnight falls between them.
    const QDateTime primeira = DataHoraServidor();
    const QDateTime segunda = DataHoraServidor();
    sPeriodoContabil = textoPeriodo(primeira, segunda);
    Q_Inconsistencia->open();
}

// Uses the process's date format: with dd/MM/yyyy, 5 and 6 March 2024 give "05/03/2024 a
// 06/03/2024". An invalid date gives an empty text on its side of the " a ".
QString TF_ProcessarContabilizacaoInconsistencia::textoPeriodo(const QDateTime& primeira, const QDateTime& segunda)
{
    const QString padrao = tapp::FormatSettings::process().qtDatePattern();
    return primeira.date().toString(padrao) + QStringLiteral(" a ") + segunda.date().toString(padrao);
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* sender) { TF_Single_Form5::FormShow(sender); }

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*)
{
    // Set before each print because the PDF export works on the same report object, so the device
    // does not depend on what was done before.
    Relatorio.setDeviceType(trep::Report::DeviceType::Printer);
    Relatorio.print();
}

// Called through the callback set in montarRelatorio, so the texts FormCreate stored after the
// layout was built still reach the header.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject*)
{
    pplbEmpresa->setText(sEmpresaContabil);
    pplbPeriodo->setText(sPeriodoContabil);
}

// Exports the same report object that is printed, so layout and rows have a single definition.
void TF_ProcessarContabilizacaoInconsistencia::imprimirEmPdf(const QString& arquivo)
{
    exportacao::gravarPdf(Relatorio, arquivo);
}

// Counts a closed query as 0 rows, which lets montarGrade call this before the query is opened.
void TF_ProcessarContabilizacaoInconsistencia::atualizarTotal()
{
    const int linhas = Q_Inconsistencia->active() ? Q_Inconsistencia->rowCount() : 0;
    cxGrid1Total->setText(trep::formatMask(QString::fromLatin1(kMascaraTotal), linhas));
    posicionarTotal();
}

void TF_ProcessarContabilizacaoInconsistencia::posicionarTotal()
{
    // Under the "Empresa" column, following it when it is resized or scrolled.
    const QHeaderView* titulos = cxGrid1->horizontalHeader();
    // The section position already includes scrolling: with a frame of 1 and the grid scrolled 30
    // pixels, the left edge is 1 - 30 = -29 and the footer clips the label. The hidden vertical
    // header adds no width. At the initial 76 pixels the label is 72 wide.
    const int esquerda = cxGrid1->frameWidth() + titulos->sectionViewportPosition(0);
    cxGrid1Total->setGeometry(esquerda, 0, titulos->sectionSize(0) - 4, m_rodapeGrade->height());
}

void TF_ProcessarContabilizacaoInconsistencia::resizeEvent(QResizeEvent* event)
{
    TF_Single_Form5::resizeEvent(event);
    posicionarTotal();
}

// Runs between the recording and the clearing of the rows in TF_Erro. With no rows the window is
// destroyed without being shown; an exception also releases it and travels on to the error
// handler, which clears the rows before passing it on.
void RevisarInconsistencias()
{
    JanelaRevisao janela;
    tdb::Query& consulta = *(*janela).Q_Inconsistencia;
    // The constructor has already opened the query; closing and opening it again reads the table's
    // present rows.
    consulta.close();
    consulta.open();
    if (!consulta.isEmpty())
        tapp::Dialogs::instance().showModal(*janela);
}

// Must run before an online-accounting failure occurs for the review to appear. Calling it again
// just sets the same hook.
void InstalarRevisaoInconsistencias() { TF_Erro::setReviewHook(&RevisarInconsistencias); }
