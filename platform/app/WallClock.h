#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace tapp {

// The plant stores dates and date-times as wall-clock readings without a time
// zone. Inside the program such a reading is a QDateTime in UTC holding the
// stored fields unchanged: UTC has no gaps and no folds, so every day has its
// midnight and every reading exactly one value, whatever the process's TZ.
// A reading built in local time would be invalid on a day whose midnight the
// clocks skip, and would shift when converted; plant values never go through
// local time.

// The reading of a date at a time of day (midnight by default).
QDateTime wallClock(const QDate& date, const QTime& time = QTime(0, 0));
// The same date and time-of-day fields as a reading (a local date-time keeps
// its fields, not its instant). A null value stays null.
QDateTime wallClock(const QDateTime& value);
// A reading from "yyyy-MM-dd HH:mm:ss" (the plant's text form; a lone
// "yyyy-MM-dd" is that day's midnight). Invalid for any other text.
QDateTime parseWallClock(const QString& text);
// "yyyy-MM-dd HH:mm:ss", as the plant stores it; empty for a null value.
QString wallClockText(const QDateTime& value);
// "yyyy-MM-ddTHH:mm:ss" (ISO 8601 without an offset); empty for a null value.
QString wallClockIso(const QDateTime& value);

} // namespace tapp
