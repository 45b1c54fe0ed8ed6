/*
 * Answers the report engine's reads straight from a dataset held by reference, with no copy of its
 * rows, so the dataset must outlive the pipeline.
 */
#include "reporting/DataSetPipeline.h"

#include "platform/db/DataSet.h"

DataSetPipeline::DataSetPipeline(const tdb::DataSet& dataSet, const QString& name)
    : Pipeline(name), m_dataSet(dataSet)
{
}

int DataSetPipeline::rowCount() const
{
    return m_dataSet.active() ? m_dataSet.rowCount() : 0;
}

QStringList DataSetPipeline::fieldNames() const
{
    return m_dataSet.fieldNames();
}

QVariant DataSetPipeline::value(int row, int column) const
{
    return m_dataSet.value(row, column);
}

int DataSetPipeline::fieldIndex(const QString& fieldName) const
{
    return m_dataSet.fieldIndex(fieldName);
}
