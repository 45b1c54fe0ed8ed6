#pragma once
#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;

// The pop-up menus of a window's controls, shown on a right click, and the
// keyboard short-cuts of their items. A key is offered first to the menu of the
// control that receives it, then to the menus of that control's parents up to
// the window; the first enabled item with that short-cut runs and the key goes
// no further. Keys no menu claims reach the control as usual.
class PopupMenuKeys : public QObject {
    Q_OBJECT
public:
    explicit PopupMenuKeys(QWidget* window);

    // Gives control its pop-up menu (one menu may serve several controls).
    void assign(QWidget* control, QMenu* menu);
    QMenu* menuOf(const QWidget* control) const;

    // Starts listening to the keys of the window and of every control it holds
    // now; call once the window is built.
    void watch();

    // A menu item with its short-cut shown in the menu.
    static QAction* addItem(QMenu* menu, const QString& objectName, const QString& text, const QKeySequence& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool dispatch(QWidget* receiver, const QKeySequence& key);

    QWidget* m_window;
    QHash<const QWidget*, QPointer<QMenu>> m_menus;
};
