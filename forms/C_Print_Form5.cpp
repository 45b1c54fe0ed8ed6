/*
 * Puts a guard between the toolbar buttons and the report handlers of a descendant. A click goes
 * through tapp::guarded to ExecutaVisualiza, ExecutaImprime or the export connection, and these
 * hand the bound handler to runGuarded. BotaoClicado is the shared state: one flag for all three,
 * so a running preview also blocks printing and exporting. The constructor builds the toolbar and
 * the language table first and binds the default handlers last, in FormCreate.
 */
#include "forms/C_Print_Form5.h"

#include "forms/U_Preview.h"

#include "data/U_Datamodule_Library.h"
#include "forms/ActiveControl.h"
#include "forms/EnterNavigation.h"
#include "forms/FormStyle.h"
#include "forms/KeyPreview.h"
#include "forms/SpeedButton.h"
#include "forms/ToolBarPanel.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/lang/LangDispatcher.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPrinter>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : QDialog(parent), siLang_F_Print_Form5(this)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFont(formstyle::windowFont());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel_ToolBar = new TToolBarPanel(this);
    layout->addWidget(Panel_ToolBar);
    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(m_clientArea, 1);
    buildToolBar();
    setFixedSize(kClientWidth, kClientHeight);

    buildLanguageTable();
    // The window can also be created without the library data module or its dispatcher; its
    // language table then follows nothing.
    if (DataModule_Library && DataModule_Library->siLangDispatcher_Main)
        siLang_F_Print_Form5.follow(DataModule_Library->siLangDispatcher_Main);

    // The lambda calls the virtual FormKeyPress, so a descendant's override sees the keys once the
    // descendant is built.
    m_keyPreview = new TKeyPreview(this, [this](QWidget* target, QKeyEvent* event) {
        return FormKeyPress(target, event);
    });
    FormCreate(this);
}

// Defined here because deleting m_printer needs the full QPrinter type, which the header only
// forward-declares.
TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::buildToolBar()
{
    QWidget* bar = Panel_ToolBar->toolBar();
    B_Visualiza = new TSpeedButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                   QStringLiteral("Exibir o relatório em vídeo"), glyphs::Glyph::Preview, bar);
    B_Imprime = new TSpeedButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                 QStringLiteral("Imprimir o relatório"), glyphs::Glyph::Print, bar);
    B_Exportar = new TSpeedButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                                  QStringLiteral("Exportar"), glyphs::Glyph::Export, bar);
    B_Envia = new TSpeedButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"),
                               glyphs::Glyph::Mail, bar);
    B_Sair = new TSpeedButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                              glyphs::Glyph::Exit, bar);
    for (TSpeedButton* button : {B_Visualiza, B_Imprime, B_Exportar, B_Envia, B_Sair})
        Panel_ToolBar->addItem(button);
    ToolButton1 = Panel_ToolBar->addDivider(QStringLiteral("ToolButton1"));
    // Export stays hidden until bindExportar supplies a handler; its click is not connected before
    // that.
    B_Exportar->hide();
    B_Envia->hide();

    connect(B_Sair, &QAbstractButton::clicked, this, [this] { tapp::guarded(this, [&] { B_SairClick(B_Sair); }); });
}

void TF_Print_Form5::buildLanguageTable()
{
    // Portuguese, Spanish, English.
    tlang::LangTable& t = siLang_F_Print_Form5;
    t.add(QString(), QStringLiteral("caption"),
          {QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report")});
    // The letter after & is the button's Alt key, so within one language each button needs its
    // own: V, I, x, E, S in Portuguese and V, P, E, S, x in English.
    t.add(QStringLiteral("B_Visualiza"), QStringLiteral("caption"),
          {QStringLiteral("&Visualiza"), QStringLiteral("&Ver"), QStringLiteral("&View")});
    t.add(QStringLiteral("B_Imprime"), QStringLiteral("caption"),
          {QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print")});
    // "Exit" takes the x in English, so "Export" takes the E there.
    t.add(QStringLiteral("B_Exportar"), QStringLiteral("caption"),
          {QStringLiteral("E&xportar"), QStringLiteral("E&xportar"), QStringLiteral("&Export")});
    t.add(QStringLiteral("B_Envia"), QStringLiteral("caption"),
          {QStringLiteral("&Envia"), QStringLiteral("&Envia"), QStringLiteral("&Send")});
    t.add(QStringLiteral("B_Sair"), QStringLiteral("caption"),
          {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
    t.add(QStringLiteral("B_Visualiza"), QStringLiteral("hint"),
          {QStringLiteral("Exibir o relatório em vídeo"), QStringLiteral("Vea el informe en video"),
           QStringLiteral("View the report on video")});
    t.add(QStringLiteral("B_Imprime"), QStringLiteral("hint"),
          {QStringLiteral("Imprimir o relatório"), QStringLiteral("Imprimir el informe"),
           QStringLiteral("Print the report")});
    t.add(QStringLiteral("B_Exportar"), QStringLiteral("hint"),
          {QStringLiteral("Exportar"), QStringLiteral("Exportar"), QStringLiteral("Export")});
    t.add(QStringLiteral("B_Envia"), QStringLiteral("hint"),
          {QStringLiteral("Enviar E-mail"), QStringLiteral("Enviar correo"), QStringLiteral("Send E-mail")});
    t.add(QStringLiteral("B_Sair"), QStringLiteral("hint"),
          {QStringLiteral("Fechar a janela"), QStringLiteral("Cierre la ventana"), QStringLiteral("Close the window")});
}

void TF_Print_Form5::FormCreate(QObject*)
{
    // Clicks processed here find the show and print buttons not yet connected, so they start
    // nothing.
    tapp::Application::instance().processMessages();
    // The lambdas call the virtual methods at click time, so a descendant's override is used
    // although the binding is made during base construction. A bindVisualiza or bindImprime in the
    // descendant's constructor runs later and replaces them.
    EventoVisualizaFilho = [this](QObject* sender) { B_VisualizaClick(sender); };
    EventoImprimeFilho = [this](QObject* sender) { B_ImprimeClick(sender); };
    connect(B_Visualiza, &QAbstractButton::clicked, this,
            [this] { tapp::guarded(this, [&] { ExecutaVisualiza(B_Visualiza); }); });
    connect(B_Imprime, &QAbstractButton::clicked, this,
            [this] { tapp::guarded(this, [&] { ExecutaImprime(B_Imprime); }); });
    BotaoClicado = false;
}

void TF_Print_Form5::bindExportar(Handler handler)
{
    // The click is connected on the first binding, and its lambda reads the member when clicked.
    // Binding again just swaps the handler; a second connection would run it twice per click.
    if (!EventoExportarFilho)
        connect(B_Exportar, &QAbstractButton::clicked, this,
                [this] { tapp::guarded(this, [&] { runGuarded(EventoExportarFilho, B_Exportar); }); });
    EventoExportarFilho = std::move(handler);
    B_Exportar->setVisible(true);
}

void TF_Print_Form5::ExecutaVisualiza(QObject* sender) { runGuarded(EventoVisualizaFilho, sender); }

void TF_Print_Form5::ExecutaImprime(QObject* sender) { runGuarded(EventoImprimeFilho, sender); }

void TF_Print_Form5::runGuarded(const Handler& handler, QObject* sender)
{
    // Goes first, so the handler reads field values whose exit handling is done.
    clearActiveControl(this);
    // Take two clicks: the first sets the flag and its handler runs an event loop; the second gets
    // here, finds the flag true and leaves through Abort. It leaves before `release` exists, so
    // the first run's flag stays set.
    if (BotaoClicado)
        tapp::Abort();
    BotaoClicado = true;
    // Cleared on every way out, so a failed run does not lock the buttons.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{BotaoClicado};
    if (handler)
        handler(sender);
}

void TF_Print_Form5::B_VisualizaClick(QObject*) {}

void TF_Print_Form5::B_ImprimeClick(QObject*) {}

void TF_Print_Form5::B_SairClick(QObject*) { close(); }

void TF_Print_Form5::ToolButton6Click(QObject*) { close(); }

QPrinter& TF_Print_Form5::printer()
{
    // Created on first use and then kept, so choices made in the printer dialog are still there
    // the next time.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void TF_Print_Form5::B_ConfiguraClick(QObject*)
{
    tapp::Dialogs::instance().printDialog(printer(), this);
}

bool TF_Print_Form5::FormKeyPress(QWidget* sender, QKeyEvent* event)
{
    return enternav::handleKey(sender, event, [this] { focusNextChild(); });
}

void TF_Print_Form5::FormShow(QObject*) {}

void TF_Print_Form5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A restore by the window system is a spontaneous show event and does not run FormShow again.
    if (!event->spontaneous())
        tapp::guarded(this, [&] { FormShow(this); });
}

void TF_Print_Form5::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Keeps QDialog from pressing a default button on Enter and from rejecting the window on
        // Esc.
        event->ignore();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TF_Print_Form5::Preview(QObject*, trep::Report* report)
{
    // The unique_ptr deletes the window on return or on an exception. A deleted QObject removes
    // itself from its parent, so the application window does not delete it again.
    std::unique_ptr<TF_Preview> preview(new TF_Preview(tapp::Application::instance().applicationWindow()));
    F_Preview = preview.get();
    preview->Execute(report);
}
