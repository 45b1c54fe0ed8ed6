#pragma once
#include "platform/report/Pipeline.h"

namespace tdb {
class DataSet;
}

// A report pipeline over the rows a dataset holds at the moment the report is
// laid out: a query reopened between two prints feeds the next print its new
// rows. A closed dataset has no rows.
class DataSetPipeline : public trep::Pipeline {
public:
    DataSetPipeline(const tdb::DataSet& dataSet, const QString& name);

    int rowCount() const override;
    QStringList fieldNames() const override;
    QVariant value(int row, int column) const override;
    using Pipeline::value;
    int fieldIndex(const QString& fieldName) const override;

private:
    const tdb::DataSet& m_dataSet;
};
