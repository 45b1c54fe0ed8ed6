#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>

namespace tdb {

class DataSet;

// A grid's view of a DataSet: one row per dataset row, one column per listed
// field (all fields when none are listed). Editing goes through the dataset's
// cached updates (moving to the row, setting the value); structure changes reset
// the model.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;  // empty: the field's display name
        Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit DataSetModel(DataSet* dataSet, QObject* parent = nullptr);

    void setColumns(const QVector<Column>& columns);
    void setEditable(bool editable) { m_editable = editable; }
    DataSet* dataSet() const { return m_dataSet; }
    // The dataset column shown in model column c (-1 when none).
    int fieldIndex(int column) const;
    QString fieldName(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void reset();

    QPointer<DataSet> m_dataSet;
    QVector<Column> m_columns;
    bool m_editable = false;
};

} // namespace tdb
