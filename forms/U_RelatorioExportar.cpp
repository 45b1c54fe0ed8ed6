/*
 * Lets the user choose a format and a path, then writes the query's rows as a workbook or the
 * report as a PDF. The constructor builds the controls and a hidden TF_Print_Form5 that does the
 * writing; the destructor releases it. The opener must set Q_Registro and ppRelatorio before a
 * save, since B_LocalizaClick passes them on as they are. The folder button only fills in caminho,
 * so a typed path and a chosen one go through the same save.
 */
#include "forms/U_RelatorioExportar.h"

#include "forms/C_Print_Form5.h"
#include "forms/SpeedButton.h"
#include "forms/ToolBarPanel.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// Designed positions count from the window's top, toolbar included; the
// client area starts below the toolbar.
constexpr int kTopo = TToolBarPanel::kHeight;
// Both labels end here, just left of the controls they name.
constexpr int kFimRotulos = 69;

const QString kSemCaminho =
    QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");

// A small yellow folder, drawn so the module ships no image files.
QIcon iconePasta()
{
    // The half-pixel coordinates centre the one-pixel outline on whole pixels: a vertical line at
    // x = 1.5 covers 1 to 2, so it stays sharp under antialiasing.
    constexpr int lado = 16;
    QPixmap pixmap(lado, lado);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor contorno(0x9a, 0x6f, 0x00);
    p.setPen(QPen(contorno, 1));
    p.setBrush(QColor(0xf2, 0xc2, 0x4a));
    QPainterPath fundo;
    fundo.moveTo(1.5, 3.5);
    fundo.lineTo(6.0, 3.5);
    fundo.lineTo(7.5, 5.0);
    fundo.lineTo(14.5, 5.0);
    fundo.lineTo(14.5, 13.5);
    fundo.lineTo(1.5, 13.5);
    fundo.closeSubpath();
    p.drawPath(fundo);
    p.setBrush(QColor(0xff, 0xdc, 0x73));
    QPainterPath frente;
    frente.moveTo(1.5, 13.5);
    frente.lineTo(3.5, 7.5);
    frente.lineTo(15.5, 7.5);
    frente.lineTo(14.5, 13.5);
    frente.closeSubpath();
    p.drawPath(frente);
    // Painting ends here so that the icon takes a finished pixmap with no painter still active on
    // it.
    p.end();
    return QIcon(pixmap);
}

// Takes a designed top and places the label in client coordinates. The width is derived so that
// the right edge falls on kFimRotulos: left 24 gives 69 - 24 = 45, left 23 gives 46.
QLabel* novoRotulo(const QString& nome, const QString& texto, int esquerda, int topo, QWidget* pai)
{
    auto* rotulo = new QLabel(texto, pai);
    rotulo->setObjectName(nome);
    rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rotulo->setGeometry(esquerda, topo - kTopo, kFimRotulos - esquerda, 13);
    return rotulo;
}

} // namespace

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(kClientWidth, kClientHeight);
    montarToolBar();
    montarCampos();
    FormCreate(this);
}

TF_RelatorioExportar::~TF_RelatorioExportar() { FormDestroy(this); }

void TF_RelatorioExportar::montarToolBar()
{
    // "&Sair" has the S: Alt+S on both would open neither.
    B_Localiza->setText(QStringLiteral("Sal&var"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    B_Localiza->setIcon(glyphs::icon(glyphs::Glyph::Export));
    b_detalhe->hide();
    b_imprime->hide();
}

void TF_RelatorioExportar::montarCampos()
{
    QWidget* area = clientArea();
    Label1 = novoRotulo(QStringLiteral("Label1"), QStringLiteral("Formato"), 24, 78, area);
    cxComboFormaExportar = new QComboBox(area);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // The order must match enum Formato, because FormShow and B_LocalizaClick work with the index:
    // Excel is 0, PDF is 1.
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setGeometry(75, 74 - kTopo, 219, 21);

    Label11 = novoRotulo(QStringLiteral("Label11"), QStringLiteral("Caminho"), 23, 108, area);
    caminho = new QLineEdit(area);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(75, 104 - kTopo, 331, 21);

    b_arquivo = new QToolButton(area);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setFocusPolicy(Qt::NoFocus);
    b_arquivo->setIcon(iconePasta());
    b_arquivo->setIconSize(QSize(16, 16));
    b_arquivo->setGeometry(412, 103 - kTopo, 20, 22);
    connect(b_arquivo, &QToolButton::clicked, this,
            [this] { tapp::guarded(this, [&] { b_arquivoClick(b_arquivo); }); });

    setTabOrder(cxComboFormaExportar, caminho);
}

void TF_RelatorioExportar::FormCreate(QObject*)
{
    // The inherited creation step already ran in TF_Single_Form5's constructor.
    m_printForm = new TF_Print_Form5(tapp::Application::instance().applicationWindow());
    F_Print_Form5 = m_printForm;
}

void TF_RelatorioExportar::FormShow(QObject* sender)
{
    TF_Consult_Form5::FormShow(sender);
    // Each showing starts again at Excel, while the path in caminho is left alone here.
    cxComboFormaExportar->setCurrentIndex(Excel);
}

void TF_RelatorioExportar::FormDestroy(QObject* sender)
{
    TF_Consult_Form5::FormDestroy(sender);
    // The global may already point to the print window of an export window created later, so it is
    // cleared only when it still holds ours. The test must come before the delete, which turns
    // m_printForm null.
    if (F_Print_Form5 == m_printForm)
        F_Print_Form5 = nullptr;
    // QPointer gives null if the application window has already destroyed its child, and deleting
    // null does nothing.
    delete m_printForm.data();
}

// Only a missing suffix is filled in: "resumo" becomes "resumo.xlsx", while "resumo.xls" and even
// "resumo.2024" stay as they are.
QString TF_RelatorioExportar::nomeEscolhido(const QString& escolhido)
{
    if (QFileInfo(escolhido).suffix().isEmpty())
        return escolhido + QStringLiteral(".xlsx");
    return escolhido;
}

QString TF_RelatorioExportar::arquivoPdf(const QString& caminho) { return caminho + QStringLiteral(".pdf"); }

void TF_RelatorioExportar::b_arquivoClick(QObject*)
{
    // The path already typed is proposed as it stands for both formats: the
    // PDF save appends ".pdf" itself, so proposing a name ending in ".pdf"
    // would end up as "name.pdf.pdf".
    const QString escolhido =
        tapp::Dialogs::instance().saveFileName(this, QStringLiteral("xlsx"), caminho->text());
    if (!escolhido.isEmpty())
        caminho->setText(nomeEscolhido(escolhido));
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* sender)
{
    TF_Consult_Form5::B_LocalizaClick(sender);
    const QString arquivo = caminho->text();
    // Trimming serves this test alone: a path of spaces counts as missing, but any other path is
    // passed on as typed, outer spaces included.
    if (arquivo.trimmed().isEmpty()) {
        tapp::Dialogs::instance().messageDlg(kSemCaminho, tapp::MsgType::Information, tapp::mbOK);
        caminho->setFocus();
        return;
    }
    if (cxComboFormaExportar->currentIndex() == Excel)
        m_printForm->exportar_excel2(Q_Registro, arquivo);
    else
        m_printForm->exportar_pdf(ppRelatorio, arquivoPdf(arquivo));
}
