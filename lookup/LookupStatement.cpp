#include "lookup/LookupStatement.h"

#include "platform/app/Error.h"
#include "platform/db/Query.h"

namespace lookupsql {

namespace {

int lastLineContaining(const QStringList& lines, const QString& marker)
{
    for (int i = lines.size() - 1; i >= 0; --i) {
        if (lines.at(i).contains(marker))
            return i;
    }
    return -1;
}

QString orderByLine(const QString& column)
{
    return QStringLiteral("ORDER BY ") + quoteIdentifier(column);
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
    if (!order.isEmpty())
        lines << orderByLine(order);
    return lines;
}

QString columnExpression(const QString& column, CaseMode mode)
{
    const QString quoted = quoteIdentifier(column);
    switch (mode) {
    case CaseMode::Upper: return QStringLiteral("Upper(%1)").arg(quoted);
    case CaseMode::Lower: return QStringLiteral("Lower(%1)").arg(quoted);
    case CaseMode::AsTyped: break;
    }
    return quoted;
}

QString valueForMode(const QString& value, CaseMode mode)
{
    switch (mode) {
    case CaseMode::Upper: return value.toUpper();
    case CaseMode::Lower: return value.toLower();
    case CaseMode::AsTyped: break;
    }
    return value;
}

QStringList withWhere(const QStringList& lines, const QString& whereLine)
{
    QStringList out = lines;
    int where = lastLineContaining(out, kWhereMarker);
    int order = lastLineContaining(out, kOrderByMarker);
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

QStringList withOrderBy(const QStringList& lines, const QString& column)
{
    QStringList out = lines;
    const int order = lastLineContaining(out, kOrderByMarker);
    if (order >= 0)
        out.erase(out.begin() + order, out.end());
    out << kOrderByMarker << orderByLine(column);
    return out;
}

void applySearch(tdb::Query& query, const QString& column, const QString& operatorWord, const QString& value,
                 CaseMode mode)
{
    const Predicate p = Predicado(operatorWord, valueForMode(value, mode));
    const QString where = QStringLiteral("WHERE %1 %2 :%3").arg(columnExpression(column, mode), p.comparison, kValueParam);
    query.setSql(withWhere(query.sql(), where));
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
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE"), QLatin1Char('%') + v + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE"), v + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE"), QLatin1Char('%') + v};
    // The operator is written into the statement, so only the comparison
    // operators themselves get there.
    static const QStringList comparisons{QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral("<="),
                                         QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<>")};
    if (!comparisons.contains(operador))
        throw tapp::Error(QStringLiteral("Operador de pesquisa inválido: \"%1\"").arg(operador));
    return {operador, v};
}
