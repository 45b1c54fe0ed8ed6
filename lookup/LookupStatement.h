#pragma once
#include <QString>
#include <QStringList>

namespace tdb {
class Dialect;
class Query;
}

// The statement of a lookup dialog: the caller's SELECT wrapped as an inline
// view, followed by the two marker comments after which the dialog's own WHERE
// and ORDER BY lines go.
//
//   SELECT * FROM (
//   <caller's statement>
//   )
//   /* Clausula WHERE */
//   [WHERE line]
//   /* Clausula ORDER BY */
//   [ORDER BY line]
//
// Column names always travel in double quotes and the search value always as a
// bound parameter, so aliases with blanks or accents work and nothing the user
// types becomes SQL text.
namespace lookupsql {

inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");
// The search value's parameter; no caller statement of a lookup carries
// parameters of its own, and the name is unlike any the plant's SQL uses.
inline const QString kValueParam = QStringLiteral("PG_VALOR_PESQUISA");

enum class CaseMode { Upper, Lower, AsTyped };

// The comparison of a WHERE line and the value to bind for it. A LIKE
// pattern carries what the user typed with its %, _ and \ escaped by \, so
// every typed character stands for itself on every database.
struct Predicate {
    QString comparison;  // "LIKE", "=", "<" ...
    QString value;
    bool like() const { return comparison == QLatin1String("LIKE"); }
};

// The ESCAPE clause that goes with a Predicate's LIKE pattern.
inline const QString kLikeEscape = QStringLiteral("ESCAPE '\\'");

// text with LIKE's wildcards and the escape character itself escaped.
QString escapeLike(const QString& text);

// Only the letters a-z and A-Z change, so positions in SQL text stay put.
QString lowerAscii(const QString& text);

// An identifier in double quotes, inner double quotes doubled.
QString quoteIdentifier(const QString& name);

// The statement for a caller's SELECT; an order field adds an ORDER BY line.
QStringList wrap(const QString& callerSql, const QString& orderField = QString());

// The column side of a WHERE line for a case mode: both case modes compare
// the column's search key (case and accents do not count, SearchKey.h), the
// exact mode the column as it stands.
QString columnExpression(const tdb::Dialect& dialect, const QString& column, CaseMode mode);
// The WHERE line comparing column and the bound search value in a case mode;
// the value goes through the same key as the column.
QString whereLine(const tdb::Dialect& dialect, const QString& column, const Predicate& predicate, CaseMode mode);

// The statement with its WHERE line (if any) replaced by whereLine.
QStringList withWhere(const QStringList& lines, const QString& whereLine);
// The statement with its ORDER BY line (if any) replaced by one on column;
// a text column sorts as names do (Dialect::nameOrder), when a dialect is given.
QStringList withOrderBy(const QStringList& lines, const QString& column, const tdb::Dialect* names = nullptr);

// Replaces the query's filter by "column operator value" in a case mode and
// binds the value. The query is left closed.
void applySearch(tdb::Query& query, const QString& column, const QString& operatorWord, const QString& value,
                 CaseMode mode);

// Closes a query however the scope ends: a lookup's query is open only while
// its dialog is shown.
class QueryCloser {
public:
    explicit QueryCloser(tdb::Query& query) : m_query(query) {}
    ~QueryCloser();
    QueryCloser(const QueryCloser&) = delete;
    QueryCloser& operator=(const QueryCloser&) = delete;

private:
    tdb::Query& m_query;
};

} // namespace lookupsql

// The comparison and bound value for an operator word of the lookup dialogs
// ("Contendo", "Iniciado", "Finalizado" or a comparison operator) and a search
// value, which is trimmed. Any other operator word throws: the comparison is
// written into the statement.
lookupsql::Predicate Predicado(const QString& operador, const QString& valor);
