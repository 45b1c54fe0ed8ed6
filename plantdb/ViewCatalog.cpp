/*
 * Loads the view resources, prepares each body for the requested backend and returns them ordered
 * by file number.
 */
#include "plantdb/ViewCatalog.h"

#include "plantdb/PlantDbError.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace plantdb {

QList<ViewDefinition> ViewCatalog::views(Backend backend)
{
    // 12_sales.orders.sql gives 12, sales and orders; a name of another shape throws below.
    static const QRegularExpression fileName(QStringLiteral("^(\\d+)_(\\w+)\\.(\\w+)\\.sql$"));
    const QString folder = QStringLiteral(":/plantdb/views");
    QList<ViewDefinition> out;
    for (const QString& entry : QDir(folder).entryList(QDir::Files)) {
        const auto m = fileName.match(entry);
        if (!m.hasMatch())
            throw PlantDbError(QStringLiteral("Unexpected view file %1").arg(entry));
        const QString text = SqlScript::fromResource(folder + QLatin1Char('/') + entry).withoutComments();
        out.append({m.captured(1).toInt(), m.captured(2), m.captured(3),
                    SqlScript::expandMacros(text, backend).trimmed()});
    }
    // The folder listing is ordered by name, which would put 10_ before 2_, so the numbers are
    // compared as integers.
    std::sort(out.begin(), out.end(), [](const ViewDefinition& a, const ViewDefinition& b) { return a.ordem < b.ordem; });
    return out;
}

} // namespace plantdb
