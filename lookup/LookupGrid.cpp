/*
 * Shows a dataset as a table and keeps the two current rows the same. A move in the grid goes
 * through currentChanged to the dataset, and a move in the dataset comes back through
 * followDataSet; each side first checks whether the row already matches, which stops the signals
 * from going round in a loop. When the model resets, afterReset hides columns, fits widths and
 * selects the dataset's row again, in that order.
 */
#include "lookup/LookupGrid.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QHeaderView>

namespace {
// Wide enough for a description, narrow enough that one long value does not
// push the other columns out of sight.
constexpr int kMaxInitialColumnWidth = 320;
}

LookupGrid::LookupGrid(tdb::DataSet* dataSet, QWidget* parent) : QTableView(parent)
{
    m_model = new tdb::DataSetModel(dataSet, this);
    m_model->setObjectName(QStringLiteral("DataSource1"));
    setModel(m_model);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setAlternatingRowColors(false);
    // Tab leaves the grid for the next control instead of stepping through the cells.
    setTabKeyNavigation(false);

    QFont titleFont = horizontalHeader()->font();
    titleFont.setBold(true);
    horizontalHeader()->setFont(titleFont);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(14);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &LookupGrid::titleClicked);
    // The first press of a double click has already made the row current, so a receiver of
    // rowDoubleClicked finds the dataset on it.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowDoubleClicked();
    });
    connect(dataSet, &tdb::DataSet::currentChanged, this, &LookupGrid::followDataSet);
    connect(m_model, &QAbstractItemModel::modelReset, this, &LookupGrid::afterReset);
}

tdb::DataSet* LookupGrid::dataSet() const { return m_model->dataSet(); }

QString LookupGrid::fieldName(int column) const { return m_model->fieldName(column); }

void LookupGrid::setHiddenFieldNames(const QStringList& names)
{
    m_hidden = names;
    afterReset();
}

void LookupGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid() && dataSet() && current.row() != dataSet()->recNo())
        dataSet()->moveTo(current.row());
    verticalHeader()->viewport()->update();
}

void LookupGrid::followDataSet(int row)
{
    // There is no row to select, as with an empty dataset; the header is still repainted because
    // it shows the row indicator.
    if (row < 0 || row >= m_model->rowCount()) {
        verticalHeader()->viewport()->update();
        return;
    }
    if (currentIndex().row() == row)
        return;
    // Keeps the column the user was in. With ROWID hidden in column 0 and no current cell yet, the
    // loop steps on to column 1.
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    while (column < m_model->columnCount() - 1 && isColumnHidden(column))
        ++column;
    setCurrentIndex(m_model->index(row, column));
}

void LookupGrid::afterReset()
{
    // Sets the flag on every column, not just the hidden ones, so a position hidden for one
    // statement shows again when the next has another field there.
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnHidden(c, m_hidden.contains(m_model->fieldName(c), Qt::CaseInsensitive));
    fitColumns();
    if (dataSet())
        followDataSet(dataSet()->recNo());
}

void LookupGrid::fitColumns()
{
    // The last visible column stretches to the grid's edge instead.
    const int last = horizontalHeader()->logicalIndex(horizontalHeader()->count() - horizontalHeader()->hiddenSectionCount() - 1);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c) || c == last)
            continue;
        resizeColumnToContents(c);
        // Only a starting width: text needing 500 pixels begins at 320, and the user can drag it
        // wider until the next reset fits the columns again.
        if (columnWidth(c) > kMaxInitialColumnWidth)
            setColumnWidth(c, kMaxInitialColumnWidth);
    }
}
