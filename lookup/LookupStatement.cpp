/*
 * Builds and edits a lookup's SQL as a list of lines. wrap lays out the frame with two marker
 * comments, and withWhere and withOrderBy later find the markers and replace only the lines that
 * belong to them, so filter and order change independently. applySearch joins the pieces:
 * Predicado turns the operator word into a comparison and a value, whereLine writes the condition,
 * and the value is bound as a parameter. Apart from applySearch and QueryCloser, the functions
 * return new text or values and change no query.
 */
#include "lookup/LookupStatement.h"

#include "platform/app/Error.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

namespace lookupsql {

namespace {

int lastLineContaining(const QStringList& lines, const QString& marker)
{
    // Searches from the end because the caller's statement comes first: marker text inside it must
    // not be taken for the dialog's own.
    for (int i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(marker))
            return i;
    }
    return -1;
}

QString orderByLine(const QString& column, const tdb::Dialect* names = nullptr)
{
    const QString quoted = quoteIdentifier(column);
    return QStringLiteral("ORDER BY ") + (names ? names->nameOrder(quoted) : quoted);
}

} // namespace

QString lowerAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() - 'A' + 'a');
    }
    return out;
}

QString quoteIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QStringList wrap(const QString& callerSql, const QString& orderField)
{
    QStringList lines{QStringLiteral("SELECT * FROM ("), callerSql, QStringLiteral(")"), kWhereMarker, kOrderByMarker};
    const QString order = orderField.trimmed();
    // The field is quoted as one identifier, so it has to be a single column name; "A, B" would be
    // read as one name, not two.
    if (!order.isEmpty())
        lines << orderByLine(order);
    return lines;
}

QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString columnExpression(const tdb::Dialect& dialect, const QString& column, CaseMode mode)
{
    const QString quoted = quoteIdentifier(column);
    return mode == CaseMode::AsTyped ? quoted : dialect.searchKey(quoted);
}

QString whereLine(const tdb::Dialect& dialect, const QString& column, const Predicate& predicate, CaseMode mode)
{
    const QString param = QLatin1Char(':') + kValueParam;
    QString columnSide = columnExpression(dialect, column, mode);
    // A pattern matches text: a number or date column is read as text, as
    // the embedded database does by itself and the server would refuse to.
    if (mode == CaseMode::AsTyped && predicate.like())
        columnSide = QStringLiteral("CAST(%1 AS VARCHAR(4000))").arg(columnSide);
    // A single arg call fills all three places at once, so a %2 inside a column name stays text.
    // An exact search for equality on NOME gives WHERE "NOME" = :PG_VALOR_PESQUISA.
    QString line = QStringLiteral("WHERE %1 %2 %3")
                       .arg(columnSide, predicate.comparison, mode == CaseMode::AsTyped ? param : dialect.searchKey(param));
    if (predicate.like())
        line += QLatin1Char(' ') + kLikeEscape;
    return line;
}

QStringList withWhere(const QStringList& lines, const QString& whereLine)
{
    QStringList out = lines;
    int where = lastLineContaining(out, kWhereMarker);
    int order = lastLineContaining(out, kOrderByMarker);
    // Without an order marker the filter goes at the end; without a WHERE marker above the order
    // part it goes just before that part.
    if (order < 0)
        order = out.size();
    if (where < 0 || where > order)
        where = order;
    // Drops the marker and an earlier search's line, so searches replace each
    // other instead of piling up.
    for (int i = where; i < order; ++i)
        out.removeAt(where);
    out.insert(where, kWhereMarker);
    out.insert(where + 1, whereLine);
    return out;
}

QStringList withOrderBy(const QStringList& lines, const QString& column, const tdb::Dialect* names)
{
    QStringList out = lines;
    const int order = lastLineContaining(out, kOrderByMarker);
    // Everything from the marker down is the old order, so it can be cut whole; a WHERE line above
    // it stays.
    if (order >= 0)
        out.erase(out.begin() + order, out.end());
    out << kOrderByMarker << orderByLine(column, names);
    return out;
}

void applySearch(tdb::Query& query, const QString& column, const QString& operatorWord, const QString& value,
                 CaseMode mode)
{
    // An unknown operator throws here, before the query is changed. The value is bound last
    // because its parameter is in the statement only once the WHERE line is.
    const Predicate p = Predicado(operatorWord, value);
    query.setSql(withWhere(query.sql(), whereLine(query.database().dialect(), column, p, mode)));
    query.setParam(kValueParam, p.value);
}

QueryCloser::~QueryCloser()
{
    m_query.close();
}

} // namespace lookupsql

lookupsql::Predicate Predicado(const QString& operador, const QString& valor)
{
    const QString v = valor.trimmed();
    const QString pattern = lookupsql::escapeLike(v);
    // An empty value gives the pattern %%, which matches any text but no null.
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE"), QLatin1Char('%') + pattern + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE"), pattern + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE"), QLatin1Char('%') + pattern};
    // The operator is written into the statement, so only the comparison
    // operators themselves get there.
    static const QStringList comparisons{QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral("<="),
                                         QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<>")};
    if (!comparisons.contains(operador))
        throw tapp::Error(QStringLiteral("Operador de pesquisa inválido: \"%1\"").arg(operador));
    // The value goes back without LIKE escapes, since a plain comparison would take an added
    // backslash as part of the text.
    return {operador, v};
}
