/*
 * Changes a query's order by rewriting its text and opening it again. sortByTitle saves the old
 * lines and parameter values first, lets sortedText work out the new text without touching the
 * query, and has reopenWith install it. The same reopenWith puts the saved statement back when the
 * first attempt throws a DatabaseError. The direction is stored nowhere but in the SQL, so
 * sortedText must write exactly the form it later looks for.
 */
#include "lookup/GridTitleSort.h"

#include "lookup/LookupGrid.h"
#include "lookup/LookupStatement.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QSet>

namespace gridsort {

namespace {

const QString kAscending = QStringLiteral(" ASC /* ORDER ASC */");
const QString kDescending = QStringLiteral(" DESC /* ORDER DESC */");

QSet<QString> upperNames(const QStringList& names)
{
    QSet<QString> set;
    for (const QString& n : names)
        set.insert(n.toUpper());
    return set;
}

void reopenWith(tdb::Query& query, const QStringList& lines, const QHash<QString, QVariant>& values)
{
    query.setSql(lines);
    // Compares the names as sets in upper case, so order, repeats and letter case do not matter. A
    // mismatch throws before any value is bound or the query is opened.
    if (upperNames(query.paramNames()) != upperNames(values.keys()))
        throw tdb::DatabaseError(QStringLiteral("The sorted statement lost or gained parameters"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.setParam(it.key(), it.value());
    query.close();
    query.open();
}

} // namespace

QString sortedText(const QString& oldText, const QString& fieldName)
{
    // Only ASCII letters change, so positions in the copy are positions in the text.
    const QString lower = lookupsql::lowerAscii(oldText);
    const int where = lower.indexOf(QLatin1String("where"));
    const int orderBy = lower.indexOf(QLatin1String("order by"));
    const int end = oldText.endsWith(QLatin1Char('\n')) ? oldText.size() - 1 : oldText.size();
    const int whereStart = where + 5;
    const int orderStart = orderBy + 8;

    QString head = oldText;
    QString whereClause;
    QString orderClause;
    if (where >= 0) {
        head = oldText.left(where);
        // The filter runs up to the order clause: in "T where A=1 order by B" the part between
        // them is " A=1 ", trimmed to "A=1" further down.
        const int whereEnd = orderBy >= 0 ? orderBy : end;
        if (whereEnd > whereStart)
            whereClause = oldText.mid(whereStart, whereEnd - whereStart);
    }
    if (orderBy >= 0) {
        if (where < 0)
            head = oldText.left(orderBy);
        orderClause = oldText.mid(orderStart, qMax(0, end - orderStart));
    }

    QString text = head;
    if (!whereClause.trimmed().isEmpty())
        text += QStringLiteral(" where ") + whereClause.trimmed();
    const QString quoted = lookupsql::quoteIdentifier(fieldName);
    // Only the exact text written below counts as ascending, direction comment included. The ASC
    // clause that one click on NOME leaves makes the next click write DESC, while a clause on
    // another column does not match and gives ASC.
    const bool ascendingNow = oldText.contains(QStringLiteral(" order by ") + quoted + kAscending);
    if (orderClause.trimmed() != quoted)
        text += QStringLiteral(" order by ") + quoted + (ascendingNow ? kDescending : kAscending);
    return text;
}

void sortByTitle(LookupGrid& grid, int column)
{
    tapp::HourglassCursor hourglass;
    auto* query = qobject_cast<tdb::Query*>(grid.dataSet());
    if (!query)
        return;
    const QStringList oldLines = query->sql();
    QHash<QString, QVariant> values;
    // Read before the statement changes, because reopenWith binds these values to the new text
    // and, on failure, to the old one again.
    for (const QString& name : query->paramNames())
        values.insert(name, query->param(name));
    const QString text = sortedText(query->sqlText() + QLatin1Char('\n'), grid.fieldName(column));
    try {
        reopenWith(*query, QStringList{text}, values);
    } catch (const tdb::DatabaseError&) {
        tapp::Dialogs::instance().messageDlg(QStringLiteral("Erro no filtro!"), tapp::MsgType::Error, tapp::mbOK);
        reopenWith(*query, oldLines, values);
        tapp::Abort();
    }
}

} // namespace gridsort
