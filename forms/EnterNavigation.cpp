/*
 * Decides what a press of Enter does from the widget that has the focus. handleKey lets other keys
 * through, has kindOf classify the focus and then acts on the result. gridOf climbs the parent
 * chain for both the classification and the move, so a cell editor leads back to its table. No
 * state is kept between calls.
 */
#include "forms/EnterNavigation.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace enternav {

bool isEnter(const QKeyEvent& event)
{
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    // Ctrl, Alt or Meta held with Enter leaves a bit set here, so such a combination passes
    // through untouched.
    const Qt::KeyboardModifiers others = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return others == Qt::NoModifier;
}

QTableView* gridOf(QWidget* focus)
{
    for (QWidget* w = focus; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto* grid = qobject_cast<QTableView*>(w))
            return grid;
    }
    return nullptr;
}

Kind kindOf(const QWidget* focus)
{
    if (!focus)
        return Kind::Other;
    // Tested before the grid search, so a text edit inside a grid keeps Enter as a line break.
    if (qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QTextEdit*>(focus))
        return Kind::Memo;
    if (qobject_cast<const QTableView*>(focus))
        return Kind::Grid;
    if (gridOf(const_cast<QWidget*>(focus)))
        return Kind::GridEditor;
    return Kind::Other;
}

void selectNextColumn(QTableView* grid)
{
    const QModelIndex current = grid->currentIndex();
    QAbstractItemModel* model = grid->model();
    if (!model || !current.isValid())
        return;
    const int columns = model->columnCount(current.parent());
    // With 4 columns and the current one 3, step 1 gives (3 + 1) % 4 = 0. The last step lands on
    // the starting column, which ends the search, and zero columns never reach the modulo.
    for (int step = 1; step <= columns; ++step) {
        const int column = (current.column() + step) % columns;
        if (!grid->isColumnHidden(column)) {
            grid->setCurrentIndex(model->index(current.row(), column, current.parent()));
            return;
        }
    }
}

bool handleKey(QWidget* focus, QKeyEvent* event, const std::function<void()>& nextControl)
{
    if (!isEnter(*event))
        return false;
    switch (kindOf(focus)) {
    case Kind::Memo:
        return false;
    case Kind::Grid:
        selectNextColumn(gridOf(focus));
        return false;
    case Kind::GridEditor:
        // Moving the cell commits the edit and closes the editor; the key has
        // nothing left to do there, and a closed editor must not see it.
        selectNextColumn(gridOf(focus));
        return true;
    case Kind::Other:
        nextControl();
        return true;
    }
    return false;
}

} // namespace enternav
