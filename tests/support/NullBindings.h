#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

namespace testsupport {

// Values bound to a statement: every empty value of its type must reach the
// database as NULL, a date among them; an empty text or a zero is a value.
struct NullBinding {
    const char* what;
    QVariant value;
    int isNull;  // what "CASE WHEN :P IS NULL THEN 1 ELSE 0 END" gives
};

inline std::vector<NullBinding> nullBindings()
{
    return {
        {"no value", QVariant(), 1},
        {"null text", QVariant(QString()), 1},
        {"null date", QVariant(QDate()), 1},
        {"null date-time", QVariant(QDateTime()), 1},
        {"empty text", QVariant(QStringLiteral("")), 0},
        {"zero", QVariant(0.0), 0},
        {"a date", QVariant(QDate(2024, 2, 29)), 0},
    };
}

} // namespace testsupport
