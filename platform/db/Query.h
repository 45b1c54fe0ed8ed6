#pragma once
#include "platform/db/DataSet.h"

#include <QStringList>

#include <functional>

class QSqlDatabase;

namespace tdb {

class Database;
class Dialect;
class RowShaper;

// A statement on a named database ("Data_Base" unless told otherwise), its
// named parameters and, once opened, its rows held in memory (a DataSet, so the
// rows can be walked, shown in a grid and edited as cached updates).
// Parameters are written ":NAME"; a name used several times gets its one value
// everywhere. Values are always bound, never spliced into the text.
class Query : public DataSet {
    Q_OBJECT
public:
    explicit Query(const QString& databaseName = QStringLiteral("Data_Base"), QObject* parent = nullptr);
    ~Query() override;

    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name) { m_databaseName = name; }

    // The statement as a list of lines. Changing it closes the query; parameter
    // values survive for names the new text still uses.
    const QStringList& sql() const { return m_sql; }
    void setSql(const QStringList& lines);
    void setSql(const QString& text);
    void addLine(const QString& line);
    void insertLine(int index, const QString& line);
    void removeLine(int index);
    void clearSql();
    QString sqlText() const;  // lines joined by line breaks

    // Parameters of the current text (as spelled in the text, in order of first use).
    QStringList paramNames() const { return m_paramNames; }
    bool hasParam(const QString& name) const;
    // Throws when the statement has no parameter of that name.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    QHash<QString, QVariant> paramValues() const { return m_values; }

    // Told how many more rows open() has read, every RowProgressStep rows and
    // once for the rest; it may throw to stop the read, which leaves the
    // query closed. Null for none.
    using RowProgress = std::function<void(int rows)>;
    static constexpr int RowProgressStep = 256;
    void setRowProgress(RowProgress progress) { m_rowProgress = std::move(progress); }
    // Reshapes the rows of every read before they are kept; null for none.
    // The query does not own it.
    void setRowShaper(RowShaper* shaper) { m_rowShaper = shaper; }

    void open();        // SELECT: runs and reads every row
    void execSql();     // any other statement
    void close() override;
    // Runs several statements in turn with this query's parameter values (a
    // server block); each statement binds only the names it uses.
    void execStatements(const QStringList& statements);

    Database& database() const;
    // Rows affected by the last execSql.
    int rowsAffected() const { return m_rowsAffected; }

    static QStringList parseParamNames(const QString& sql);

private:
    void reparse();
    void run(const QString& text, bool select);
    void execute(Database& db, const QString& text, bool select);
    void executeInTransaction(Database& db, Dialect& dialect, const QString& sql, bool select);
    void readSelect(const QSqlDatabase& connection, const Dialect& dialect, const QString& sql);
    void takeRows(std::vector<FieldDef> fields, RowStore rows);
    // A statement that set the server session's state is kept on the
    // connection's handle, to be replayed when the connection is made again.
    void rememberSessionState(Database& db, const Dialect& dialect, const QString& sql) const;

    QString m_databaseName;
    QStringList m_sql;
    QStringList m_paramNames;
    QHash<QString, QVariant> m_values;  // upper-case name -> value
    int m_rowsAffected = 0;
    RowProgress m_rowProgress;
    RowShaper* m_rowShaper = nullptr;
};

} // namespace tdb
