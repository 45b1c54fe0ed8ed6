/*
 * Turns the fixed base window into a resizable one that can be left by button, Esc or context
 * menu. Esc and the menu share the action Sair1, which clicks B_Sair, and that click reaches the
 * virtual B_SairClick. Keys pass through the key preview to FormKeyPress, and showing the window
 * runs FormShow behind the application's guard.
 */
#include "forms/C_Form5.h"

#include "forms/EnterNavigation.h"
#include "forms/KeyPreview.h"
#include "forms/SpeedButton.h"
#include "forms/ToolBarPanel.h"
#include "platform/app/Application.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QShowEvent>

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    // Lifts the fixed size set by the base constructor, which would otherwise hold back the resize
    // below.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(kClientWidth, kClientHeight);

    B_Sair = new TSpeedButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"),
                              glyphs::Glyph::Exit, Panel_ToolBar->toolBar());
    Panel_ToolBar->addItem(B_Sair);
    connect(B_Sair, &QAbstractButton::clicked, this, [this] { tapp::guarded(this, [&] { B_SairClick(B_Sair); }); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = new QAction(QStringLiteral("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    PopupMenu3->addAction(Sair1);
    addAction(Sair1);  // the shortcut works while the menu is closed
    connect(Sair1, &QAction::triggered, this, [this] { tapp::guarded(this, [&] { Sair1Click(Sair1); }); });

    m_keyPreview = new TKeyPreview(this, [this](QWidget* target, QKeyEvent* event) {
        return FormKeyPress(target, event);
    });
    // Runs last because it lets pending events in, and these may already need the buttons and the
    // key preview.
    FormCreate(this);
}

TF_Single_Form5::~TF_Single_Form5() { FormDestroy(this); }

void TF_Single_Form5::B_SairClick(QObject*) { close(); }

// click() does nothing on a disabled button, so disabling B_Sair blocks Esc and the menu item too.
void TF_Single_Form5::Sair1Click(QObject*) { B_Sair->click(); }

void TF_Single_Form5::FormCreate(QObject*) { tapp::Application::instance().processMessages(); }

bool TF_Single_Form5::FormKeyPress(QWidget* sender, QKeyEvent* event)
{
    return enternav::handleKey(sender, event, [this] { focusNextChild(); });
}

void TF_Single_Form5::FormShow(QObject*) {}

void TF_Single_Form5::FormDestroy(QObject*) {}

void TF_Single_Form5::showEvent(QShowEvent* event)
{
    TF_Global_Form5::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored, and does not run FormShow. Hiding and showing the window from the program does run
    // it again.
    if (!event->spontaneous())
        tapp::guarded(this, [&] { FormShow(this); });
}

void TF_Single_Form5::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu3->popup(event->globalPos());
}
