#pragma once
#include <QString>
#include <QStringList>

#include <vector>

class QSqlDatabase;

namespace tdb {

// A cell of an embedded plant that holds a value of the wrong kind for its
// column: text such as '1.234,5' in a number column, or anything but a
// 'yyyy-MM-dd HH:mm:ss' reading in a date column. Another tool can write such
// cells into a plant made before its tables refused them; the reports would
// read them as text (or skip them in a sum) without a word.
struct WrongTypedCell {
    QString table;   // schema.TABLE
    QString column;
    qint64 rowid = 0;
    QString key;     // the primary key as COLUMN=value, joined by ", "
    QString value;   // as SQL writes it (quoted text, or a number)

    // "schema.TABLE.COLUMN, row rowid (KEY=value): value"
    QString describe() const;
};

// The kind each column must hold comes from the table's declaration: INTEGER
// and REAL columns hold numbers, TEXT columns named DATA or DATA_... hold
// date-time readings. Tables of the attached plant schemas only.
class SqliteTypeCheck {
public:
    explicit SqliteTypeCheck(QSqlDatabase& db) : m_db(db) {}

    // Every wrong-typed cell, table by table in name order.
    std::vector<WrongTypedCell> allCells();
    // The first wrong-typed cell of each table whose declaration does not
    // refuse such values by itself (tables made before STRICT), at most one
    // per table; empty for a plant made with typed tables.
    std::vector<WrongTypedCell> firstCellsOfLooseTables();

private:
    std::vector<WrongTypedCell> scan(const QString& schema, const QString& table, int limit);
    QStringList tables(const QString& schema, bool onlyLoose);

    QSqlDatabase& m_db;
};

} // namespace tdb
