#include "platform/app/WallClock.h"

namespace tapp {

QDateTime wallClock(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

QDateTime wallClock(const QDateTime& value)
{
    if (value.isNull())
        return QDateTime();
    // date() and time() give the fields as they were set, also for a local
    // reading the clocks skip (which is not valid as an instant).
    return wallClock(value.date(), value.time());
}

namespace {

// The number of `count` ASCII digits at `from`, or -1.
int digitsAt(const QString& text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

// Read field by field: reports read tens of thousands of dates, and a
// format-driven parse costs more than the rest of reading a row.
QDateTime parseWallClock(const QString& text)
{
    if (text.size() != 10 && text.size() != 19)
        return QDateTime();
    if (text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return QDateTime();
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const QDate date = year < 0 || month < 0 || day < 0 ? QDate() : QDate(year, month, day);
    if (!date.isValid())
        return QDateTime();
    if (text.size() == 10)
        return wallClock(date);
    if (text.at(10) != QLatin1Char(' ') || text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':'))
        return QDateTime();
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second, 0))
        return QDateTime();
    return wallClock(date, QTime(hour, minute, second));
}

namespace {

QString fields(const QDateTime& value, QChar separator)
{
    if (value.isNull())
        return QString();
    return value.date().toString(QStringLiteral("yyyy-MM-dd")) + separator + value.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

QString wallClockText(const QDateTime& value)
{
    return fields(value, QLatin1Char(' '));
}

QString wallClockIso(const QDateTime& value)
{
    return fields(value, QLatin1Char('T'));
}

} // namespace tapp
