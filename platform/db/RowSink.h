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

// Reshapes a statement's rows before a query keeps them: tells the columns
// kept, and may drop a row or rewrite it to those columns. Rows a statement
// sends only to describe others (totals of many lines, say) need not travel
// on every line.
class RowShaper {
public:
    virtual ~RowShaper() = default;
    // Told once per read, before any row: the columns as read, to change
    // into the columns kept.
    virtual void columns(QStringList& names, std::vector<QMetaType>& types) = 0;
    // Rewrites a row to the columns kept; false drops it.
    virtual bool row(std::vector<QVariant>& values) = 0;
};

} // namespace tdb
