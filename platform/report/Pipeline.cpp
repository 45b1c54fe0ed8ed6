/*
 * Finds a pipeline's columns by field name, ignoring case, and reads single values by name through
 * the subclass's own value(row, column).
 */
#include "platform/report/Pipeline.h"

#include "platform/report/ReportError.h"

namespace trep {

int Pipeline::fieldIndex(const QString& fieldName) const
{
    const QStringList names = fieldNames();
    // The first match wins, so of two names differing only in case the later is unreachable by
    // name.
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Pipeline::value(int row, const QString& fieldName) const
{
    const int column = fieldIndex(fieldName);
    if (column < 0)
        throw ReportError(QStringLiteral("Campo \"%1\" não encontrado no pipeline \"%2\".").arg(fieldName, m_name));
    return value(row, column);
}

} // namespace trep
