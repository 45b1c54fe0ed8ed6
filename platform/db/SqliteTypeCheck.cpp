/*
 * Searches the attached plant schemas for cells whose stored value does not suit the column's
 * declaration. Both public methods walk the fixed schema list, skip schemas that are not attached,
 * list the tables of the others and call scan() on each table. scan() has SQLite do the checking
 * in a single SELECT per table, built from the conditions of wrongCondition(), and turns the
 * result into WrongTypedCell records. A failing query throws DatabaseError from run(), which ends
 * the whole search.
 */
#include "platform/db/SqliteTypeCheck.h"

#include "platform/db/DatabaseError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tdb {

namespace {

// In name order, so that cells are listed by schema and table name.
const char* const kPlantSchemas[] = {"talvo", "talvo_fin", "talvo_fis", "talvo_mat", "talvo_pcp", "talvo_pec", "talvo_ven"};

enum class Kind { Other, Number, DateTime };

struct Column {
    QString name;
    Kind kind = Kind::Other;
    bool key = false;
};

// The type must match as a whole, ignoring case and outer blanks. A TEXT column named DATA or
// DATA_X is a date-time, but DATABASE is not, as the underscore is missing; VARCHAR(10) is left
// unchecked.
Kind kindOf(const QString& name, const QString& declared)
{
    const QString type = declared.trimmed().toUpper();
    if (type == QLatin1String("INTEGER") || type == QLatin1String("INT") || type == QLatin1String("REAL"))
        return Kind::Number;
    const QString upper = name.toUpper();
    if (type == QLatin1String("TEXT") && (upper == QLatin1String("DATA") || upper.startsWith(QLatin1String("DATA_"))))
        return Kind::DateTime;
    return Kind::Other;
}

// A schema, table or column name as SQL spells it: a plant made by another
// tool may name a table with a blank or a double quote in it.
QString quotedName(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QSqlQuery run(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    // Has to be set before exec(). Results are read once from start to end, so Qt need not keep
    // the rows passed.
    q.setForwardOnly(true);
    // The two-argument arg() fills both places in one pass, so a percent sign followed by a digit
    // in the SQL is not taken for a place marker.
    if (!q.exec(sql))
        throw DatabaseError(QStringLiteral("%1: %2").arg(sql, q.lastError().databaseText()));
    return q;
}

// Asked before a schema is used, because a query that names an unknown schema fails and run()
// would throw. Column 1 of database_list is the schema name.
bool attached(QSqlDatabase& db, const QString& schema)
{
    QSqlQuery q = run(db, QStringLiteral("PRAGMA database_list"));
    while (q.next()) {
        if (q.value(1).toString().compare(schema, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::vector<Column> columnsOf(QSqlDatabase& db, const QString& schema, const QString& table)
{
    std::vector<Column> columns;
    QSqlQuery q = run(db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(quotedName(schema), quotedName(table)));
    while (q.next()) {
        const QString name = q.value(1).toString();
        // In table_info, column 1 is the name, 2 the declared type and 5 the place in the primary
        // key, counted from 1, with 0 for columns outside it.
        columns.push_back({name, kindOf(name, q.value(2).toString()), q.value(5).toInt() > 0});
    }
    return columns;
}

// The SQL condition that is true when a column's cell is of the wrong kind.
// A date-time reading is the text datetime() gives back unchanged once it has
// been through the calendar (which turns 2026-09-31 into 2026-10-01).
QString wrongCondition(const Column& c)
{
    const QString col = quotedName(c.name);
    // typeof() gives the text 'null' for an empty cell, so empty cells pass here as well.
    if (c.kind == Kind::Number)
        return QStringLiteral("typeof(%1) NOT IN ('integer', 'real', 'null')").arg(col);
    // IS is used rather than = because datetime() returns NULL for a text it cannot read; = would
    // then give NULL and the cell would slip through. '2026-09-30' is reported too, since it comes
    // back as '2026-09-30 00:00:00'.
    return QStringLiteral("NOT (%1 IS NULL OR (typeof(%1) = 'text' AND %1 IS datetime(%1, '+0 seconds')))").arg(col);
}

} // namespace

QString WrongTypedCell::describe() const
{
    QString row = QStringLiteral("row %1").arg(rowid);
    if (!key.isEmpty())
        row += QStringLiteral(" (%1)").arg(key);
    return QStringLiteral("%1.%2, %3: %4").arg(table, column, row, value);
}

QStringList SqliteTypeCheck::tables(const QString& schema, bool onlyLoose)
{
    QStringList names;
    if (onlyLoose) {
        // table_list tells the typed (STRICT) tables apart.
        QSqlQuery q = run(m_db, QStringLiteral("PRAGMA %1.table_list").arg(quotedName(schema)));
        while (q.next()) {
            const QString name = q.value(1).toString();
            // Column 2 is the object's type, which leaves out views and virtual tables, and column
            // 5 is 1 for a STRICT table.
            if (q.value(2).toString() == QLatin1String("table") && q.value(5).toInt() == 0 && !name.startsWith(QLatin1String("sqlite_")))
                names << name;
        }
    } else {
        // An underscore is a wildcard in LIKE, so it is escaped: sqlite_sequence is left out, but
        // a table called sqlitex1 stays in.
        QSqlQuery q = run(m_db, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")
                                    .arg(quotedName(schema)));
        while (q.next())
            names << q.value(0).toString();
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Each result row holds the rowid, then the key columns, then one field per checked column: the
// quoted value when it is wrong, NULL when it is right. A limit of 0 means no limit.
std::vector<WrongTypedCell> SqliteTypeCheck::scan(const QString& schema, const QString& table, int limit)
{
    const std::vector<Column> columns = columnsOf(m_db, schema, table);
    QStringList conditions, keys;
    // These point into columns, which is const and outlives them.
    std::vector<const Column*> checked;
    for (const Column& c : columns) {
        if (c.kind != Kind::Other) {
            conditions << wrongCondition(c);
            checked.push_back(&c);
        }
    }
    if (checked.empty())
        return {};
    QStringList select{QStringLiteral("rowid")};
    for (const Column& c : columns) {
        if (c.key)
            keys << c.name;
    }
    for (const QString& k : keys)
        select << QStringLiteral("quote(%1)").arg(quotedName(k));
    for (const Column* c : checked)
        select << QStringLiteral("CASE WHEN %1 THEN quote(%2) END").arg(wrongCondition(*c), quotedName(c->name));
    QString sql = QStringLiteral("SELECT %1 FROM %2.%3 WHERE %4 ORDER BY rowid")
                      .arg(select.join(QStringLiteral(", ")), quotedName(schema), quotedName(table), conditions.join(QStringLiteral(" OR ")));
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);

    std::vector<WrongTypedCell> cells;
    QSqlQuery q = run(m_db, sql);
    // With one key column and two checked ones, field 0 is the rowid, 1 the key, and 2 and 3 the
    // checked columns.
    const int firstChecked = 1 + keys.size();
    while (q.next()) {
        QStringList key;
        for (int k = 0; k < keys.size(); ++k)
            key << keys[k] + QLatin1Char('=') + q.value(1 + k).toString();
        for (size_t i = 0; i < checked.size(); ++i) {
            const QVariant v = q.value(firstChecked + static_cast<int>(i));
            // The row was selected because at least one of its cells is wrong; this one is not.
            if (v.isNull())
                continue;
            cells.push_back({schema + QLatin1Char('.') + table, checked[i]->name, q.value(0).toLongLong(),
                             key.join(QStringLiteral(", ")), v.toString()});
            // LIMIT counts rows, and a single row can hold several wrong cells, so the first cell
            // found ends the scan here.
            if (limit > 0)
                return cells;
        }
    }
    return cells;
}

std::vector<WrongTypedCell> SqliteTypeCheck::allCells()
{
    std::vector<WrongTypedCell> cells;
    for (const char* s : kPlantSchemas) {
        const QString schema = QString::fromLatin1(s);
        if (!attached(m_db, schema))
            continue;
        for (const QString& table : tables(schema, false)) {
            auto found = scan(schema, table, 0);
            cells.insert(cells.end(), found.begin(), found.end());
        }
    }
    return cells;
}

std::vector<WrongTypedCell> SqliteTypeCheck::firstCellsOfLooseTables()
{
    std::vector<WrongTypedCell> cells;
    for (const char* s : kPlantSchemas) {
        const QString schema = QString::fromLatin1(s);
        if (!attached(m_db, schema))
            continue;
        for (const QString& table : tables(schema, true)) {
            auto found = scan(schema, table, 1);
            cells.insert(cells.end(), found.begin(), found.end());
        }
    }
    return cells;
}

} // namespace tdb
