#pragma once
#include "platform/app/WallClock.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlDatabase;

namespace plantdb {

// One prepared INSERT into a table, run once per row with positional values.
class DemoInsert {
public:
    DemoInsert(QSqlDatabase& db, const QString& table, const QStringList& columns);

    void row(const QVariantList& values);
    int count() const { return m_count; }

    // A date-time as the plant stores it: 'YYYY-MM-DD HH:MM:SS'. Bound as text
    // on every backend, so the server types it from the column, with no
    // time-zone shift on the way.
    static QVariant dateTime(const QDateTime& value);
    static QVariant date(const QDate& day) { return dateTime(tapp::wallClock(day)); }
    static QVariant null() { return QVariant(); }

private:
    QSqlQuery m_query;
    QString m_table;
    int m_columns;
    int m_count = 0;
};

} // namespace plantdb
