#pragma once
#include <functional>

class QKeyEvent;
class QTableView;
class QWidget;

// Enter moves on, as the plant's users are used to: in an ordinary control to
// the next control in tab order (the key itself is consumed, so no character
// and no refusal sound); in a data grid to the next column, back to the first
// after the last, with the grid still receiving the key; in a memo the key
// stays a line break.
namespace enternav {

enum class Kind { Other, Grid, GridEditor, Memo };

// The Enter character: Return or keypad Enter, alone or with Shift.
bool isEnter(const QKeyEvent& event);
// What the rule sees in the focused control.
Kind kindOf(const QWidget* focus);
// The grid the control belongs to (itself or the grid whose cell it edits).
QTableView* gridOf(QWidget* focus);
// Moves the grid's current cell to the next visible column of the same row,
// the first after the last. A grid without a current cell stays as it is.
void selectNextColumn(QTableView* grid);

// Applies the rule to a key about to reach `focus`; nextControl moves the focus
// to the next control of the window. Returns true when the key is consumed.
bool handleKey(QWidget* focus, QKeyEvent* event, const std::function<void()>& nextControl);

} // namespace enternav
