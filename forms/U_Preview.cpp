/*
 * Runs a modal report preview steered mostly from its page-number field. Execute hands the report
 * to the viewer and shows the window; FormShow then resets the state and focuses the field, whose
 * entry lays the report out and sends it to the screen once per showing. Buttons, keys and menu
 * actions act on the viewer, and the viewer's signals bring the page number and status text back
 * to the widgets. The menu actions for printing and closing go through the matching toolbar
 * buttons, so each command has one path.
 */
#include "forms/U_Preview.h"

#include "forms/FormStyle.h"
#include "forms/Glyphs.h"
#include "forms/NumEdit.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/app/Error.h"
#include "platform/app/FormatSettings.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

// A QPointer, so it turns null by itself when the window is destroyed.
QPointer<TF_Preview> F_Preview;

namespace {

constexpr int kDesignWidth = 979;
constexpr int kDesignHeight = 692;
constexpr int kButtonWidth = 65;
constexpr int kButtonHeight = 50;
constexpr int kButtonGlyph = 24;
constexpr int kPagingButton = 25;
constexpr int kPagingGlyph = 16;
// Page Up and Page Down move this many scroll-bar increments within a page.
constexpr int kPageScrollSteps = 10;

using Zoom = trep::Viewer::ZoomSetting;

// The zoom list, in the order it shows. A choice with a setting other than
// Percentage ignores the percentage.
struct ZoomChoice {
    // Serves both as the text shown in the list and as the key BriselComboBox1Change looks up, so
    // each text must be unique. It is read as UTF-8.
    const char* text;
    Zoom setting;
    int percent;
};

// The first entry must stay the page-width one: FormShow selects index 0 and sets the viewer to
// page width separately, and the two would disagree if the order changed. Two entries may share a
// zoom, as "Tamanho Normal" and "100%" both do.
const ZoomChoice kZoomChoices[] = {
    {"Largura da Página", Zoom::PageWidth, 0}, {"Página Inteira", Zoom::WholePage, 0},
    {"Tamanho Normal", Zoom::Percentage, 100}, {"10%", Zoom::Percentage, 10},
    {"25%", Zoom::Percentage, 25},             {"50%", Zoom::Percentage, 50},
    {"75%", Zoom::Percentage, 75},             {"100%", Zoom::Percentage, 100},
    {"150%", Zoom::Percentage, 150},
};

enum class PagingGlyph { First, Prior, Next, Last };

// Paging arrows on a 16-unit grid: a navy triangle, with a bar at the end the
// button jumps to.
QIcon pagingIcon(PagingGlyph glyph)
{
    QPixmap pm(kPagingGlyph, kPagingGlyph);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(formstyle::navy());
    const bool towardsEnd = glyph == PagingGlyph::Next || glyph == PagingGlyph::Last;
    const bool toTheEnd = glyph == PagingGlyph::First || glyph == PagingGlyph::Last;
    // Drawn pointing right, mirrored for the backward buttons.
    if (!towardsEnd) {
        // Together these map x to 16 - x: a tip drawn at 12 lands at 4, and the bar from 12 to 14
        // lands between 2 and 4. The translation has to come first, or the mirrored shape would
        // fall outside the pixmap.
        p.translate(kPagingGlyph, 0);
        p.scale(-1, 1);
    }
    // With a bar the triangle moves half a unit back, leaving a gap of 0.5 before the bar at 12.
    // It is 8 units long in both cases.
    const qreal tip = toTheEnd ? 11.5 : 12;
    const qreal base = toTheEnd ? 3.5 : 4;
    p.drawPolygon(QPolygonF({QPointF(base, 3), QPointF(tip, 8), QPointF(base, 13)}));
    if (toTheEnd)
        p.drawRect(QRectF(12, 3, 2, 10));
    return QIcon(pm);
}

QLabel* groupCaption(const QString& name, const QString& text, QWidget* parent, QPoint at)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, formstyle::navy());
    label->setPalette(palette);
    label->move(at);
    // No layout manages the caption, so it has to take the size of its text here.
    label->adjustSize();
    return label;
}

QFrame* loweredGroup(const QString& name, QWidget* parent, const QRect& geometry)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setGeometry(geometry);
    return panel;
}

QToolButton* toolBarButton(const QString& name, const QString& caption, const QString& hint, glyphs::Glyph glyph,
                           QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(glyphs::icon(glyph));
    button->setIconSize(QSize(kButtonGlyph, kButtonGlyph));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFont(formstyle::toolButtonFont());
    // Like the other toolbar buttons it leaves the focus in the page field.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    return button;
}

QToolButton* pagingButton(const QString& name, const QString& hint, PagingGlyph glyph, QWidget* parent, QPoint at)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(pagingIcon(glyph));
    button->setIconSize(QSize(kPagingGlyph, kPagingGlyph));
    button->setAutoRaise(true);
    // Keeps the focus in the page field, so the keyboard goes on driving the viewer after a click.
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(QRect(at, QSize(kPagingButton, kPagingButton)));
    return button;
}

// Number text as the general float format writes it: up to 15 significant
// digits, plain notation unless the exponent needs more, the process's
// decimal separator.
QString generalNumberText(double value)
{
    // Examples: 12 gives "12", and 2.5 gives "2,5" where the separator is a comma. 1e15 needs a
    // sixteenth digit, so it gives "1E+15"; upper case is there for that exponent letter.
    QString text = QString::number(value, 'g', 15).toUpper();
    text.replace(QLatin1Char('.'), tapp::FormatSettings::process().decimalSeparator);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace

// The order matters. The tab chain needs the field, the viewer and the zoom list to exist, the
// event filter reads the popup menu's actions, and the handlers are connected last, when every
// widget they use is in place and the initial values have been set.
TF_Preview::TF_Preview(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setFont(formstyle::windowFont());
    // The size the window returns to when the user takes it out of the maximised state.
    resize(kDesignWidth, kDesignHeight);
    setWindowState(Qt::WindowMaximized);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    buildToolBar();
    layout->addWidget(ToolBar1);

    ppViewer1 = new trep::Viewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setDeadSpace(kDeadSpace);
    ppViewer1->setZoomSetting(Zoom::PageWidth);
    // The page field keeps the focus and drives the viewer from the keyboard.
    // The viewer itself is a Tab stop only while its page shows links (the
    // summary's drill-down), between the page field and the zoom list.
    layout->addWidget(ppViewer1, 1);

    buildStatusLine();
    layout->addWidget(Panel1);

    buildPopupMenu();
    // Qt leaves a widget without focus out of setTabOrder: the viewer takes
    // part while the chain is set, then waits for a page with links.
    ppViewer1->setFocusPolicy(Qt::TabFocus);
    setTabOrder(NumEdit1, ppViewer1);
    setTabOrder(ppViewer1, BriselComboBox1);
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    NumEdit1->installEventFilter(this);
    connectHandlers();
}

// The height adds up to 55: a 2-pixel top margin, 50 for the buttons, 2 for the edge line, and 1
// left over that the stretch takes. Taller buttons need a larger kToolBarHeight.
void TF_Preview::buildToolBar()
{
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(kToolBarHeight);
    auto* column = new QVBoxLayout(ToolBar1);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row);
    column->addStretch(1);
    auto* edge = new QFrame(ToolBar1);
    edge->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    edge->setFixedHeight(2);
    column->addWidget(edge);

    B_Sair = toolBarButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                           glyphs::Glyph::Exit, ToolBar1);
    B_Imprime = toolBarButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"), glyphs::Glyph::Print, ToolBar1);

    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    ToolButton7->setFixedSize(8, kButtonHeight);

    Panel4 = new QWidget(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // Has no layout: the paging and zoom groups sit at fixed positions, the first ending at 155
    // and the second starting at 158. A wider paging group means moving the zoom group too.
    Panel4->setFixedSize(543, kButtonHeight);
    buildPagingGroup();
    buildZoomGroup();

    row->addWidget(B_Sair);
    row->addWidget(B_Imprime);
    row->addWidget(ToolButton7);
    row->addWidget(Panel4);
    row->addStretch(1);
}

// Positions are fixed within the 155-pixel panel: buttons at 7 and 34, the field from 61 to 95,
// then buttons at 98 and 125, the last ending at 150. Widening the field means moving the two
// buttons after it.
void TF_Preview::buildPagingGroup()
{
    Panel2 = loweredGroup(QStringLiteral("Panel2"), Panel4, QRect(0, 0, 155, 49));
    Label2 = groupCaption(QStringLiteral("Label2"), QStringLiteral("Paginação"), Panel2, QPoint(53, 2));
    SpeedButton3 = pagingButton(QStringLiteral("SpeedButton3"), QStringLiteral("Primeira página"), PagingGlyph::First,
                                Panel2, QPoint(7, 20));
    SpeedButton4 = pagingButton(QStringLiteral("SpeedButton4"), QStringLiteral("Página anterior"), PagingGlyph::Prior,
                                Panel2, QPoint(34, 20));

    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->SetAlignment(Qt::AlignHCenter);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    QFont bold = formstyle::windowFont();
    bold.setPixelSize(13);
    bold.setBold(true);
    NumEdit1->setFont(bold);
    // Shown until the viewer first reports a page through ppViewer1PageChange.
    NumEdit1->SetValue(1);
    NumEdit1->setGeometry(61, 19, 34, 24);

    SpeedButton5 = pagingButton(QStringLiteral("SpeedButton5"), QStringLiteral("Próxima página"), PagingGlyph::Next,
                                Panel2, QPoint(98, 20));
    SpeedButton6 = pagingButton(QStringLiteral("SpeedButton6"), QStringLiteral("Última página"), PagingGlyph::Last,
                                Panel2, QPoint(125, 20));
}

void TF_Preview::buildZoomGroup()
{
    Panel3 = loweredGroup(QStringLiteral("Panel3"), Panel4, QRect(158, 0, 138, 49));
    Label3 = groupCaption(QStringLiteral("Label3"), QStringLiteral("Zoom"), Panel3, QPoint(51, 3));
    BriselComboBox1 = new QComboBox(Panel3);
    BriselComboBox1->setObjectName(QStringLiteral("BriselComboBox1"));
    BriselComboBox1->setToolTip(QStringLiteral("Zoom"));
    for (const ZoomChoice& choice : kZoomChoices)
        BriselComboBox1->addItem(QString::fromUtf8(choice.text));
    // Sized from the table, so the open list shows all the choices without scrolling, also when
    // entries are added.
    BriselComboBox1->setMaxVisibleItems(static_cast<int>(std::size(kZoomChoices)));
    BriselComboBox1->move(7, 21);
    BriselComboBox1->setFixedWidth(124);
}

void TF_Preview::buildStatusLine()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::NoFrame);
    Panel1->setFixedHeight(kStatusHeight);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(11, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont bold = formstyle::windowFont();
    bold.setBold(true);
    L_Status->setFont(bold);
    QPalette palette = L_Status->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(palette);
    row->addWidget(L_Status, 1);
}

void TF_Preview::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Creates a menu entry and its window-wide shortcut as one action. isWindowShortcut reads the
    // same menu, so an entry added through here also has its keys kept from the page field with no
    // further change.
    const auto item = [this](const char* name, const QString& caption, const QKeySequence& shortcut) {
        QAction* action = PopupMenu1->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // Added to the window too, so the shortcuts work while the menu is closed.
        addAction(action);
        return action;
    };
    Imprime1 = item("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = item("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = item("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    // As a window shortcut, Escape closes through Sair1Click and B_SairClick instead of the
    // dialog's own Escape handling.
    Sair1 = item("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));

    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in window coordinates, while popup() takes screen ones.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
}

void TF_Preview::connectHandlers()
{
    connect(ppViewer1, &trep::Viewer::pageChanged, this, &TF_Preview::ppViewer1PageChange);
    connect(ppViewer1, &trep::Viewer::statusChanged, this, &TF_Preview::ppViewer1StatusChange);
    connect(NumEdit1, &TNumEdit::entered, this, &TF_Preview::NumEdit1Enter);
    connect(NumEdit1, &TNumEdit::exited, this, &TF_Preview::NumEdit1Exit);
    connect(NumEdit1, &TNumEdit::keyDown, this, &TF_Preview::NumEdit1KeyDown);
    // Only a choice the user makes: selecting an item in code runs nothing.
    connect(BriselComboBox1, &QComboBox::activated, this, &TF_Preview::BriselComboBox1Change);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_Preview::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TF_Preview::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TF_Preview::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TF_Preview::SpeedButton6Click);
    connect(B_Imprime, &QToolButton::clicked, this, &TF_Preview::B_ImprimeClick);
    connect(B_Sair, &QToolButton::clicked, this, &TF_Preview::B_SairClick);
    connect(Imprime1, &QAction::triggered, this, &TF_Preview::Imprime1Click);
    connect(Irparapgina1, &QAction::triggered, this, &TF_Preview::Irparapgina1Click);
    connect(Zoom1, &QAction::triggered, this, &TF_Preview::Zoom1Click);
    connect(Sair1, &QAction::triggered, this, &TF_Preview::Sair1Click);
}

void TF_Preview::Execute(trep::Report* report)
{
    // Must come before the window is shown: the field's entry handler asks the viewer for its
    // report as the window appears, and does nothing when there is none.
    ppViewer1->setReport(report);
    // Maximises again when the window was restored during an earlier showing, leaving the other
    // state flags as they are.
    setWindowState(windowState() | Qt::WindowMaximized);
    tapp::Dialogs::instance().showModal(*this);
}

int TF_Preview::PageNumberFromValue(double value)
{
    // Going through text decides what counts as whole. 3.0000000000000004 prints as "3" at 15
    // digits and is accepted, 2.5 keeps its separator and is refused, and 3000000000 is all digits
    // but exceeds 2147483647, so toInt fails. Zero and negative numbers pass; this function checks
    // no page range.
    const QString text = generalNumberText(value);
    bool ok = false;
    const int page = text.toInt(&ok);
    if (!ok)
        throw tapp::Error(QStringLiteral("'%1' não é um valor inteiro válido.").arg(text));
    return page;
}

void TF_Preview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Running FormShow for them would clear Executed, reset the zoom and have the report
    // laid out again.
    if (!event->spontaneous())
        FormShow();
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event)
{
    // Qt offers a key to the focused widget as ShortcutOverride before it tries the shortcuts, and
    // a widget that accepts it receives the key as ordinary input. Returning true stops the event
    // before the field can accept it, so the window's shortcut runs.
    if (watched == NumEdit1 && event->type() == QEvent::ShortcutOverride
        && isWindowShortcut(*static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TF_Preview::isWindowShortcut(const QKeyEvent& event) const
{
    // The comparison is exact, modifiers included: Ctrl+P matches the print action, Ctrl+Shift+P
    // does not and stays with the field.
    const QKeySequence pressed(event.keyCombination());
    for (const QAction* action : PopupMenu1->actions())
        if (!action->isSeparator() && action->shortcut() == pressed)
            return true;
    return false;
}

void TF_Preview::FormShow()
{
    // Must be cleared before the focus moves at the end, because the field's entry handler skips
    // the layout while this is still true from an earlier showing.
    Executed = false;
    // The list and the viewer start out agreeing on page width; setting the
    // index in code does not count as a choice.
    BriselComboBox1->setCurrentIndex(0);
    ppViewer1->setZoomSetting(Zoom::PageWidth);
    // Comes last: entering the field starts the layout, which should find the zoom already set.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::NumEdit1Enter()
{
    // The field is entered many times in one showing, for example after each zoom choice; only the
    // first successful entry lays the report out.
    if (Executed)
        return;
    tapp::guarded(this, [&] {
        trep::Report* report = ppViewer1->report();
        if (!report)
            return;
        tapp::HourglassCursor hourglass;
        // A caller that has just laid the report out (under its progress
        // dialog) is not made to wait for a second layout.
        if (!report->documentPending())
            report->prepare();
        report->send(trep::Report::DeviceType::Screen);
        // Set only once send() has returned. If prepare() or send() throws, as on a cancelled run,
        // it stays false and the next entry into the field tries again.
        Executed = true;
    });
}

void TF_Preview::NumEdit1Exit()
{
    // Also called for the Enter key. When the value is not a whole number the conversion throws
    // before gotoPage is reached, so the viewer stays on its page.
    tapp::guarded(this, [&] { ppViewer1->gotoPage(PageNumberFromValue(NumEdit1->Value())); });
}

// Turns keys pressed in the page field into viewer movement, since the viewer normally has no
// focus of its own. Enter goes to the typed page, Page Up and Page Down go through scrollPage, and
// the other handled keys move the scroll bars or, with Ctrl, jump to the first or last page.
void TF_Preview::NumEdit1KeyDown(QKeyEvent* event)
{
    tapp::guarded(this, [&] {
        QScrollBar* vertical = ppViewer1->verticalScrollBar();
        QScrollBar* horizontal = ppViewer1->horizontalScrollBar();
        // The keypad flag is masked out so that Ctrl+End on the numeric keypad counts too. With a
        // further modifier, such as Ctrl+Shift+End, this is false and the key only scrolls within
        // the page.
        const bool ctrlAlone = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            NumEdit1Exit();
            break;
        case Qt::Key_PageUp:
            scrollPage(-1);
            break;
        case Qt::Key_PageDown:
            scrollPage(+1);
            break;
        case Qt::Key_End:
            if (ctrlAlone)
                ppViewer1->lastPage();
            else
                vertical->setValue(vertical->maximum());
            break;
        case Qt::Key_Home:
            if (ctrlAlone)
                ppViewer1->firstPage();
            else
                vertical->setValue(0);
            break;
        case Qt::Key_Left:
            // No bounds check is needed here or in the other arrow cases: a scroll bar clamps
            // setValue to its range.
            horizontal->setValue(horizontal->value() - horizontal->singleStep());
            break;
        case Qt::Key_Right:
            horizontal->setValue(horizontal->value() + horizontal->singleStep());
            break;
        case Qt::Key_Up:
            vertical->setValue(vertical->value() - vertical->singleStep());
            break;
        case Qt::Key_Down:
            vertical->setValue(vertical->value() + vertical->singleStep());
            break;
        default:
            break;
        }
    });
}

// Page Up / Page Down: within the page, ten increments; at its top or bottom
// edge, on to the neighbouring page, entering it at the edge that joins the
// two. At the first or last page there is no neighbour and nothing moves.
void TF_Preview::scrollPage(int direction)
{
    QScrollBar* vertical = ppViewer1->verticalScrollBar();
    // A page that fits the window has a maximum of 0, so its value equals the edge in both
    // directions and each press turns the page at once.
    const int edge = direction < 0 ? 0 : vertical->maximum();
    if (vertical->value() != edge) {
        // The clamp in setValue makes an overshoot stop at the edge. With a single step of 20,
        // Page Up from 130 asks for -70 and lands on 0; only the next press turns the page.
        vertical->setValue(vertical->value() + direction * kPageScrollSteps * vertical->singleStep());
        return;
    }
    // Remembered to tell whether the page really turned. At either end of the report the number
    // stays the same and the scroll position must not jump to the opposite edge.
    const int page = ppViewer1->absolutePageNo();
    if (direction < 0)
        ppViewer1->priorPage();
    else
        ppViewer1->nextPage();
    if (ppViewer1->absolutePageNo() != page)
        vertical->setValue(direction < 0 ? vertical->maximum() : 0);
}

void TF_Preview::ppViewer1PageChange()
{
    // Only the field's entered, exited and keyDown signals are connected, so writing the value
    // here does not itself lead back to gotoPage.
    NumEdit1->SetValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange()
{
    L_Status->setText(ppViewer1->statusText());
}

void TF_Preview::BriselComboBox1Change()
{
    tapp::guarded(this, [&] {
        const QString text = BriselComboBox1->currentText();
        for (const ZoomChoice& choice : kZoomChoices) {
            // Finds the entry by its text, not its row. "Tamanho Normal" leads to
            // setZoomPercentage(100), "Página Inteira" to setZoomSetting; a text without an entry
            // leaves the zoom as it was.
            if (text != QString::fromUtf8(choice.text))
                continue;
            if (choice.setting == Zoom::Percentage)
                ppViewer1->setZoomPercentage(choice.percent);
            else
                ppViewer1->setZoomSetting(choice.setting);
            break;
        }
        // Gives the keyboard back to page scrolling after a choice. This enters the field again,
        // which does nothing more once the report is laid out.
        NumEdit1->setFocus(Qt::OtherFocusReason);
    });
}

// The four paging buttons move only the viewer; the number in the field follows through the
// viewer's pageChanged signal.
void TF_Preview::SpeedButton3Click()
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click()
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click()
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click()
{
    ppViewer1->lastPage();
}

void TF_Preview::B_ImprimeClick()
{
    tapp::guarded(this, [&] { ppViewer1->print(); });
}

void TF_Preview::Imprime1Click()
{
    // Clicking the button instead of printing directly keeps the two in step: click() does nothing
    // while the button is disabled.
    B_Imprime->click();
}

void TF_Preview::Irparapgina1Click()
{
    // Only moves the focus to the field; the jump happens when the user types a number and presses
    // Enter.
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Zoom1Click()
{
    // Changes no zoom by itself. Choosing an entry runs BriselComboBox1Change, which also returns
    // the focus to the page field.
    BriselComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::B_SairClick()
{
    // Closing the window ends the modal showing, so Execute returns to its caller.
    close();
}

void TF_Preview::Sair1Click()
{
    B_Sair->click();
}
