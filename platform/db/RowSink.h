#pragma once
#include <QMetaType>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace tdb {

// Takes a statement's rows one at a time, as the database hands them over,
// so that no more than one row is held besides what the sink keeps. It may
// throw to stop the read.
class RowSink {
public:
    virtual ~RowSink() = default;
    // The columns and their types; told once, before the first row, also
    // when no row follows. Never told for a statement that returns no rows
    // (DML, DDL).
    virtual void columns(const QStringList& names, const std::vector<QMetaType>& types) = 0;
    // The values may be taken: the next row is read into the same vector.
    virtual void row(std::vector<QVariant>& values) = 0;
};

} // namespace tdb
