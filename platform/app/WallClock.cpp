#include "platform/app/WallClock.h"

#include "platform/app/WallClockFields.h"

namespace tapp {

QDateTime wallClock(const QDate& date, const QTime& time)
{
    // No date is no reading: a null date stays null, as a null date-time does.
    if (date.isNull())
        return QDateTime();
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

// Read field by field (WallClockFields.h).
QDateTime parseWallClock(const QString& text)
{
    if (text.size() != 10 && text.size() != 19)
        return QDateTime();
    const QDate date = clockfields::dateAt(text.constData());
    if (!date.isValid())
        return QDateTime();
    if (text.size() == 10)
        return wallClock(date);
    const QTime time = text.at(10) == QLatin1Char(' ') ? clockfields::timeAt(text.constData(), 11) : QTime();
    return time.isValid() ? wallClock(date, time) : QDateTime();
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
