/*
 * Maps text character by character through a hash built on the first call.
 */
#include "platform/db/SearchKey.h"

#include <QHash>

namespace tdb {

namespace {

QHash<QChar, QChar> buildMap()
{
    QHash<QChar, QChar> map;
    // The strings pair by position, so the second must be at least as long.
    for (qsizetype i = 0; i < kSearchKeyFrom.size(); ++i)
        map.insert(kSearchKeyFrom.at(i), kSearchKeyTo.at(i));
    return map;
}

} // namespace

QString searchKey(const QString& text)
{
    static const QHash<QChar, QChar> map = buildMap();
    QString out = text;
    for (QChar& c : out)
        c = map.value(c, c);
    return out;
}

} // namespace tdb
