#pragma once
#include <QChar>
#include <QDate>
#include <QTime>

// The fixed fields of a plant reading's text ("yyyy-MM-dd HH:mm:ss"), read
// by position: reports read dates by the tens of thousands, and a
// format-driven parse costs more than the rest of reading a row. For the
// characters of a QString and for a server's bytes alike.
namespace tapp::clockfields {

inline int code(char c) { return static_cast<unsigned char>(c); }
inline int code(QChar c) { return c.unicode(); }

// The number in the `count` digits at `from`; -1 when any is not a digit.
template <typename Char>
int digitsAt(const Char* text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const int c = code(text[i]);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "yyyy-MM-dd" at the start of `text`, which holds at least 10 characters;
// invalid for anything else or a day the calendar lacks.
template <typename Char>
QDate dateAt(const Char* text)
{
    if (code(text[4]) != '-' || code(text[7]) != '-')
        return QDate();
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    return year < 0 || month < 0 || day < 0 ? QDate() : QDate(year, month, day);
}

// "HH:mm:ss" at `from` of `text`, which holds at least from + 8 characters;
// invalid for anything else or a time past 23:59:59.
template <typename Char>
QTime timeAt(const Char* text, int from)
{
    if (code(text[from + 2]) != ':' || code(text[from + 5]) != ':')
        return QTime();
    const int hour = digitsAt(text, from, 2), minute = digitsAt(text, from + 3, 2), second = digitsAt(text, from + 6, 2);
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second, 0))
        return QTime();
    return QTime(hour, minute, second);
}

} // namespace tapp::clockfields
