/*
 * Adapts a DataSet to Qt's item views without keeping a copy of its values. Requests that concern
 * a field go through fieldIndex, which turns a model column into a dataset field number or -1, and
 * the value is then read from or written to the dataset. In the other direction, the constructor's
 * connections turn dataset signals into model resets or single-cell updates.
 */
#include "platform/db/DataSetModel.h"

#include "platform/db/DataSet.h"

namespace tdb {

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent) : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    connect(dataSet, &DataSet::dataChanged, this, &DataSetModel::reset);
    connect(dataSet, &DataSet::stateChanged, this, &DataSetModel::reset);
    // The signal carries a dataset field number, not a model column. A field may be listed twice
    // or not at all, so every column is tested: with fields 3, 1, 3 listed, a change in field 3
    // refreshes columns 0 and 2.
    connect(dataSet, &DataSet::cellChanged, this, [this](int row, int column) {
        for (int c = 0; c < columnCount(); ++c) {
            if (fieldIndex(c) == column)
                emit QAbstractTableModel::dataChanged(index(row, c), index(row, c));
        }
    });
}

void DataSetModel::reset()
{
    beginResetModel();
    endResetModel();
}

void DataSetModel::setColumns(const QVector<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

int DataSetModel::fieldIndex(int column) const
{
    // The QPointer becomes null when the dataset is destroyed; the model then reports no rows or
    // columns.
    if (!m_dataSet)
        return -1;
    // With nothing listed, model columns are field numbers: of 5 fields, column 4 gives 4 and
    // column 5 gives -1.
    if (m_columns.isEmpty())
        return column < m_dataSet->fieldCount() ? column : -1;
    return column < m_columns.size() ? m_dataSet->fieldIndex(m_columns.at(column).field) : -1;
}

QString DataSetModel::fieldName(int column) const
{
    const int f = fieldIndex(column);
    return f < 0 ? QString() : m_dataSet->fieldDef(f).name;
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_dataSet ? 0 : m_dataSet->rowCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataSet)
        return 0;
    return m_columns.isEmpty() ? m_dataSet->fieldCount() : m_columns.size();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    const int f = fieldIndex(index.column());
    if (!index.isValid() || f < 0)
        return QVariant();
    const bool current = index.row() == m_dataSet->recNo();
    const QVariant raw = current ? m_dataSet->currentValue(f) : m_dataSet->value(index.row(), f);
    switch (role) {
    case Qt::DisplayRole:
        return displayText(raw);
    case Qt::EditRole:
        return raw;
    case Qt::TextAlignmentRole:
        if (!m_columns.isEmpty())
            return QVariant::fromValue(m_columns.at(index.column()).alignment);
        // Judged cell by cell from the value's type; numeric types outside these three align left.
        return raw.typeId() == QMetaType::Double || raw.typeId() == QMetaType::LongLong || raw.typeId() == QMetaType::Int
            ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter)
            : QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int f = fieldIndex(index.column());
    if (role != Qt::EditRole || f < 0 || !m_editable)
        return false;
    // setValue takes no row, so the move must come first. Nothing is emitted here; views hear of
    // the edit through the dataset's signals.
    m_dataSet->moveTo(index.row());
    m_dataSet->setValue(f, value);
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        if (role == Qt::DisplayRole && m_dataSet && section == m_dataSet->recNo())
            return QStringLiteral("▶");
        return QVariant();
    }
    if (role == Qt::TextAlignmentRole && !m_columns.isEmpty() && section < m_columns.size())
        return QVariant::fromValue(m_columns.at(section).titleAlignment);
    if (role != Qt::DisplayRole)
        return QVariant();
    // An empty title falls through to the field's displayLabel, then to its name.
    if (!m_columns.isEmpty() && section < m_columns.size() && !m_columns.at(section).title.isEmpty())
        return m_columns.at(section).title;
    const int f = fieldIndex(section);
    if (f < 0)
        return QVariant();
    const FieldDef& d = m_dataSet->fieldDef(f);
    return d.displayLabel.isEmpty() ? d.name : d.displayLabel;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Applies to the whole model, so setData still refuses columns without a field.
    if (m_editable)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace tdb
