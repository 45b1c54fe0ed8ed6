/*
 * Turns a table name and column list into one prepared INSERT, then binds and runs it for each
 * row; a failed prepare, a wrong number of values or a failed insert is thrown as PlantDbError.
 */
#include "plantdb/DemoInsert.h"

#include "plantdb/PlantDbError.h"

#include <QSqlError>

namespace plantdb {

DemoInsert::DemoInsert(QSqlDatabase& db, const QString& table, const QStringList& columns)
    : m_query(db), m_table(table), m_columns(int(columns.size()))
{
    QStringList marks;
    for (int i = 0; i < m_columns; ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!m_query.prepare(sql))
        throw PlantDbError(QStringLiteral("%1: %2").arg(sql, m_query.lastError().text()));
}

void DemoInsert::row(const QVariantList& values)
{
    // Binding is by position, so without this check a short list would be read past its end and a
    // longer one would lose its last values.
    if (values.size() != m_columns)
        throw PlantDbError(QStringLiteral("%1: %2 values for %3 columns").arg(m_table).arg(values.size()).arg(m_columns));
    for (int i = 0; i < m_columns; ++i)
        m_query.bindValue(i, values[i]);
    if (!m_query.exec())
        throw PlantDbError(QStringLiteral("INSERT INTO %1: %2").arg(m_table, m_query.lastError().text()));
    ++m_count;
}

QVariant DemoInsert::dateTime(const QDateTime& value)
{
    return tapp::wallClockText(value);
}

} // namespace plantdb
