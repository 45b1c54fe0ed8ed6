#pragma once
#include <QStringList>
#include <QTableView>

namespace tdb {
class DataSet;
class DataSetModel;
}

// The read-only grid of a lookup dialog over a dataset: one column per field,
// bold titles that can be clicked, row and column lines, the row indicator in
// the vertical header. The grid's current row and the dataset's current row
// follow each other, so whatever reads the dataset reads the row the user sees.
class LookupGrid : public QTableView {
    Q_OBJECT
public:
    LookupGrid(tdb::DataSet* dataSet, QWidget* parent = nullptr);

    tdb::DataSet* dataSet() const;
    tdb::DataSetModel* dataModel() const { return m_model; }
    QString fieldName(int column) const;

    // Columns whose field name matches one of these (ignoring case) are hidden
    // after every change of the dataset's structure or rows.
    void setHiddenFieldNames(const QStringList& names);

signals:
    void titleClicked(int column);
    void rowDoubleClicked();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void followDataSet(int row);
    void afterReset();
    void fitColumns();

    tdb::DataSetModel* m_model = nullptr;
    QStringList m_hidden;
};
