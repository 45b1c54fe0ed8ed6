/*
 * Shows pop-up menus on request and runs their items from the keyboard through an event filter on
 * the window. assign fills a map from control to menu, and watch installs the filter; from then on
 * a key press goes through eventFilter to dispatch, which climbs from the receiving widget to the
 * window looking for a match. The map is read at each key press, so a menu assigned after watch
 * still works for a control already filtered.
 */
#include "lookup/PopupMenuKeys.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace {

// The keypad's Enter counts as Enter.
QKeySequence sequenceOf(const QKeyEvent* event)
{
    int key = event->key();
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    // Keypad keys carry an extra modifier that would make the sequence unequal to the same key set
    // on an item.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

} // namespace

PopupMenuKeys::PopupMenuKeys(QWidget* window) : QObject(window), m_window(window) {}

QAction* PopupMenuKeys::addItem(QMenu* menu, const QString& objectName, const QString& text, const QKeySequence& key)
{
    auto* action = menu->addAction(text);
    action->setObjectName(objectName);
    action->setShortcut(key);
    // The keys are dispatched here, not by Qt's short-cut map, where the same
    // key in two menus would be ambiguous.
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcutVisibleInContextMenu(true);
    return action;
}

void PopupMenuKeys::assign(QWidget* control, QMenu* menu)
{
    m_menus.insert(control, menu);
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the connection's context object, so the connection ends when the menu is
    // destroyed.
    connect(control, &QWidget::customContextMenuRequested, menu, [menu] { menu->popup(QCursor::pos()); });
}

QMenu* PopupMenuKeys::menuOf(const QWidget* control) const
{
    return m_menus.value(control);
}

void PopupMenuKeys::watch()
{
    m_window->installEventFilter(this);
    const auto children = m_window->findChildren<QWidget*>();
    for (QWidget* child : children) {
        // The search also finds widgets inside child dialogs and menus; those belong to another
        // window.
        if (child->window() == m_window)
            child->installEventFilter(this);
    }
}

bool PopupMenuKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver || receiver->window() != m_window)
        return false;
    return dispatch(receiver, sequenceOf(static_cast<QKeyEvent*>(event)));
}

bool PopupMenuKeys::dispatch(QWidget* receiver, const QKeySequence& key)
{
    for (QWidget* w = receiver; w; w = w->parentWidget()) {
        // The map holds QPointers, so a destroyed menu reads as null and is passed over.
        if (QMenu* menu = m_menus.value(w)) {
            const auto actions = menu->actions();
            for (QAction* action : actions) {
                if (!action->isSeparator() && action->isEnabled() && action->shortcut() == key) {
                    action->trigger();
                    return true;
                }
            }
        }
        if (w == m_window)
            break;
    }
    return false;
}
