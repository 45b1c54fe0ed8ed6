/*
 * Keeps a table in one flat vector, row after row, with a separate row count. The constructor
 * fixes the columns and builds an index of upper-cased names, which makes field lookup ignore
 * case. Appending checks the row's length first, because the position arithmetic in value() relies
 * on all rows being equally long.
 */
#include "platform/report/MemoryPipeline.h"

#include "platform/report/ReportError.h"

namespace trep {

MemoryPipeline::MemoryPipeline(const QStringList& fieldNames, const QString& name)
    : Pipeline(name)
    , m_fields(fieldNames)
{
    for (int i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields.at(i).toUpper(), i);
}

MemoryPipeline::MemoryPipeline(const QStringList& fieldNames, const std::vector<QVariantList>& rows,
                               const QString& name)
    : MemoryPipeline(fieldNames, name)
{
    reserve(static_cast<int>(rows.size()));
    for (const QVariantList& row : rows)
        appendRow(row);
}

void MemoryPipeline::appendRow(const QVariantList& values)
{
    if (values.size() != m_fields.size())
        throw ReportError(QStringLiteral("Linha com %1 valores para %2 campos no pipeline \"%3\".")
                              .arg(values.size())
                              .arg(m_fields.size())
                              .arg(name()));
    m_values.insert(m_values.end(), values.begin(), values.end());
    ++m_rowCount;
}

void MemoryPipeline::reserve(int rows)
{
    m_values.reserve(static_cast<size_t>(rows) * static_cast<size_t>(m_fields.size()));
}

void MemoryPipeline::clear()
{
    // The fields and their index stay, so rows can be appended again.
    m_values.clear();
    m_rowCount = 0;
}

QVariant MemoryPipeline::value(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_fields.size())
        return QVariant();
    // With 3 fields, row 2, column 1 is element 2 * 3 + 1 = 7.
    return m_values[static_cast<size_t>(row) * static_cast<size_t>(m_fields.size()) + static_cast<size_t>(column)];
}

int MemoryPipeline::fieldIndex(const QString& fieldName) const
{
    return m_index.value(fieldName.toUpper(), -1);
}

} // namespace trep
