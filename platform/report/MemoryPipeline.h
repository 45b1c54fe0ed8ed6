#pragma once
#include "platform/report/Pipeline.h"

#include <QHash>

#include <vector>

namespace trep {

// Rows held in memory, row after row: for in-memory tables, for tests and for
// benchmarks.
class MemoryPipeline : public Pipeline {
public:
    explicit MemoryPipeline(const QStringList& fieldNames, const QString& name = QString());
    MemoryPipeline(const QStringList& fieldNames, const std::vector<QVariantList>& rows,
                   const QString& name = QString());

    // Throws ReportError when the row does not have one value per field.
    void appendRow(const QVariantList& values);
    void reserve(int rows);
    void clear();

    int rowCount() const override { return m_rowCount; }
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int row, int column) const override;
    using Pipeline::value;
    int fieldIndex(const QString& fieldName) const override;

private:
    QStringList m_fields;
    QHash<QString, int> m_index;  // upper-cased name -> column
    std::vector<QVariant> m_values;
    int m_rowCount = 0;
};

} // namespace trep
