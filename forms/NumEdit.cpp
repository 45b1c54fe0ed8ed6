#include "forms/NumEdit.h"

#include "platform/app/Beep.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// QLineEdit keeps this much room between its contents rectangle and the text.
constexpr int kInnerHorizontalMargin = 2;
constexpr int kInnerVerticalMargin = 1;

constexpr char16_t kEscape = 27;

// The character a key press types, as the rules see it; null for keys that
// type nothing (navigation, Delete, Ctrl editing shortcuts such as select all
// and undo), which QLineEdit handles as usual.
QChar typedCharacter(const QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy))
        return QChar(numedit::kCopy);
    if (event->matches(QKeySequence::Paste))
        return QChar(numedit::kPaste);
    if (event->matches(QKeySequence::Cut))
        return QChar(numedit::kCut);
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier))
        return {};
    switch (event->key()) {
    case Qt::Key_Backspace:
        return QChar(numedit::kBackspace);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(numedit::kEnter);
    case Qt::Key_Escape:
        return QChar(kEscape);
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return {};
    return text.at(0);
}

// Focus moving to another control of the window, as opposed to the window
// losing activation or a menu opening over it.
bool leavesForAnotherControl(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
    case Qt::NoFocusReason:
        return false;
    default:
        return true;
    }
}

bool isEditCommand(QChar key)
{
    const char16_t c = key.unicode();
    return c == numedit::kBackspace || c == numedit::kCopy || c == numedit::kPaste || c == numedit::kCut;
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent)
    : QLineEdit(parent)
{
    QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter);
    // Dropped text would bypass the rules; pasting stays the one unfiltered way in.
    setAcceptDrops(false);
    setText(numedit::ValueToText(0, m_decimals));
}

void TNumEdit::SetAlignment(Qt::Alignment alignment)
{
    Qt::Alignment horizontal = alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    if (horizontal != Qt::AlignRight && horizontal != Qt::AlignHCenter)
        horizontal = Qt::AlignLeft;
    if (horizontal == m_alignment)
        return;
    m_alignment = horizontal;
    QLineEdit::setAlignment(m_alignment | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetDecimals(int decimals)
{
    m_decimals = qBound(0, decimals, 255);
    rewriteFromText(text());
}

void TNumEdit::SetShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

double TNumEdit::Value() const { return numedit::TextToValue(text()); }

void TNumEdit::SetValue(double value) { rewriteFromValue(value); }

QString TNumEdit::IntegerText() const { return numedit::TextToIntegerText(text()); }

void TNumEdit::SetValueText(const QString& number) { rewriteFromText(number); }

QString TNumEdit::PaintedText() const
{
    const QString formatted = numedit::TextToFixedText(text(), m_decimals, m_showSeparator);
    if (!m_showSeparator || fontMetrics().horizontalAdvance(formatted) < textRect().width())
        return formatted;
    // Too wide with its separators (a value set by the program): without them.
    return numedit::TextToFixedText(text(), m_decimals, false);
}

void TNumEdit::rewriteFromValue(double value)
{
    setText(numedit::ValueToText(value, m_decimals));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::rewriteFromText(const QString& number)
{
    setText(numedit::TextToFixedText(number, m_decimals, false));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    const bool enters = !m_entered && !m_takingFocusBack;
    if (enters)
        setText(numedit::TextToFixedText(text(), m_decimals, false));
    QLineEdit::focusInEvent(event);
    if (enters) {
        m_entered = true;
        m_selectAllOnClick = event->reason() == Qt::MouseFocusReason;
        QPointer<TNumEdit> self(this);
        emit entered();
        if (!self)
            return;
    }
    // A return to the window keeps the selection the user left.
    if (enters || m_takingFocusBack)
        selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    m_selectAllOnClick = false;
    if (!m_entered || !leavesForAnotherControl(event->reason())) {
        update();
        return;
    }
    if (isVisible() && isEnabled() && !numedit::ValueInRange(Value(), m_minValue, m_maxValue)) {
        // Back first, then the notification: a handler that shows a message
        // returns the focus here when its box closes.
        m_takingFocusBack = true;
        setFocus(Qt::OtherFocusReason);
        m_takingFocusBack = false;
        if (hasFocus()) {
            selectAll();
            reportOutOfRange();
            return;
        }
    }
    m_entered = false;
    update();
    emit exited();
}

void TNumEdit::hideEvent(QHideEvent* event)
{
    // Hidden with its window: the next showing enters afresh.
    if (!event->spontaneous())
        m_entered = false;
    QLineEdit::hideEvent(event);
}

void TNumEdit::reportOutOfRange()
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange);
    if (isSignalConnected(signal))
        emit OnOutOfRange(this);
    else
        tapp::beep();
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    const bool selectAllAfter = m_selectAllOnClick && event->button() == Qt::LeftButton;
    m_selectAllOnClick = false;
    QLineEdit::mousePressEvent(event);
    if (selectAllAfter)
        selectAll();
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    QPointer<TNumEdit> self(this);
    emit keyDown(event);
    if (!self)
        return;
    const QChar key = isReadOnly() ? QChar() : typedCharacter(event);
    if (key.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    filterAndType(key, event);
}

void TNumEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed input follows the same rules as typed keys; the preedit is not
    // shown, so a half-composed character never sits in the text.
    event->accept();
    if (isReadOnly())
        return;
    const QString committed = event->commitString();
    for (QChar c : committed)
        if (c.isPrint())
            filterAndType(c, nullptr);
}

void TNumEdit::filterAndType(QChar key, QKeyEvent* event)
{
    const numedit::KeyStep step = numedit::ProcessKey(editState(), key);
    if (step.beep)
        tapp::beep();
    applyEditState(step.state);
    if (step.swallowed())
        return;
    if (isEditCommand(step.key)) {
        if (event)
            QLineEdit::keyPressEvent(event);
        return;
    }
    // The field does not scroll: typing stops when the visible width is full.
    if (!fitsVisibleWidth(numedit::TypeKey(step.state, step.key).text)) {
        tapp::beep();
        return;
    }
    insert(QString(step.key));
}

numedit::EditState TNumEdit::editState() const
{
    numedit::EditState state;
    state.text = text();
    state.decimals = m_decimals;
    if (hasSelectedText()) {
        state.selStart = selectionStart();
        state.selLength = selectionLength();
    } else {
        state.selStart = cursorPosition();
    }
    return state;
}

void TNumEdit::applyEditState(const numedit::EditState& state)
{
    if (state == editState())
        return;
    if (state.text != text())
        setText(state.text);
    if (state.selLength > 0)
        setSelection(state.selStart, state.selLength);
    else
        setCursorPosition(state.selStart);
}

QRect TNumEdit::textRect() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.marginsRemoved(textMargins())
        .adjusted(kInnerHorizontalMargin, kInnerVerticalMargin, -kInnerHorizontalMargin, -kInnerVerticalMargin);
}

bool TNumEdit::fitsVisibleWidth(const QString& text) const
{
    // One pixel stays free for the caret. The value must also fit as it is
    // painted without the focus, thousands separators included, or the field
    // would take a value it cannot show whole.
    const int room = textRect().width();
    const QString painted = numedit::TextToFixedText(text, m_decimals, m_showSeparator);
    return fontMetrics().horizontalAdvance(text) < room && fontMetrics().horizontalAdvance(painted) < room;
}

QFont TNumEdit::paintedFont(const QString& text) const
{
    // Only a value set by the program can be this wide; a smaller type shows
    // it whole rather than a clipped number that reads as another one.
    QFont f = font();
    const int room = textRect().width();
    if (QFontMetrics(f).horizontalAdvance(text) < room)
        return f;
    // Shrunk type keeps a little air before the frame.
    while (QFontMetrics(f).horizontalAdvance(text) >= room - 2 && f.pointSizeF() > 4)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    return f;
}

void TNumEdit::paintEvent(QPaintEvent* event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    const QRect rect = textRect();
    painter.setClipRect(rect);
    const QString shown = PaintedText();
    painter.setFont(paintedFont(shown));
    // Read-only fields paint like any enabled one; only disabled ones go grey.
    painter.setPen(isEnabled() ? palette().color(QPalette::Text)
                               : palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(rect, static_cast<int>(m_alignment | Qt::AlignVCenter), shown);
}
