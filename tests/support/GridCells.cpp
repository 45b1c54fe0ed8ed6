/*
 * Reads a grid column through its model, and opens a cell's editor by way of focus and the current
 * index.
 */
#include "support/GridCells.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace testsupport {

QStringList columnTexts(const QAbstractItemView& grid, int column)
{
    QStringList values;
    const QAbstractItemModel* m = grid.model();
    for (int r = 0; r < m->rowCount(); ++r)
        values << m->index(r, column).data().toString();
    return values;
}

QLineEdit* editCell(QAbstractItemView& grid, int row, int column)
{
    QCoreApplication::processEvents();
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(row, column));
    // The editor is recognised as the focused line edit. If focus went elsewhere, the failure is
    // recorded and the caller still gets null.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    EXPECT_NE(editor, nullptr);
    return editor;
}

} // namespace testsupport
