#pragma once
#include <QStringList>

class QAbstractItemView;
class QLineEdit;

namespace testsupport {

// The display texts of one column of a grid, top to bottom.
QStringList columnTexts(const QAbstractItemView& grid, int column);

// Makes a cell current with the focus in the grid, which opens its editor;
// the editor (a failure when none opened).
QLineEdit* editCell(QAbstractItemView& grid, int row, int column);

} // namespace testsupport
