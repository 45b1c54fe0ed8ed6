#pragma once
#include "platform/app/FormatSettings.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace trep {

// A display mask compiled once and applied to many values.
//
// Numbers: up to three sections "positive;negative;zero". In a section, '0' is a
// digit that always prints, '#' a digit that prints when significant, the first
// '.' marks the decimal separator, a ',' anywhere asks for thousands
// separators, text in quotes and every other character print as they stand.
// A negative value with no negative section gets a leading minus; a value that
// rounds to zero uses the zero section when there is one and never shows "-0".
// Rounding is half away from zero on the value's 15 significant digits, so
// 1.005 shows as "1,01" with two decimals.
//
// Dates and times (QDate, QDateTime, QTime values), letters in any case:
// d dd ddd dddd, m mm mmm mmmm (minutes right after h/hh), yy yyyy, h hh,
// n nn (minutes), s ss, zzz; '/' and ':' print the process's separators.
//
// Separators come from the format settings passed to format(), so the same mask
// prints "1.234,50" under pt-BR.
class DisplayMask {
public:
    explicit DisplayMask(const QString& mask = QString());

    const QString& source() const { return m_source; }
    bool isEmpty() const { return m_source.isEmpty(); }

    QString format(const QVariant& value,
                   const tapp::FormatSettings& fs = tapp::FormatSettings::process()) const;

    // The text a value prints with no mask: numbers in general format with the
    // decimal separator, dates in the short date format, text as it stands.
    static QString defaultText(const QVariant& value,
                               const tapp::FormatSettings& fs = tapp::FormatSettings::process());

private:
    struct NumberToken {
        enum Type { Literal, IntDigit, Point, DecDigit };
        Type type;
        QString literal;
    };
    struct NumberSection {
        QVector<NumberToken> tokens;
        int intPlaceholders = 0;
        int minIntDigits = 0;
        int maxDecimals = 0;
        int minDecimals = 0;
        bool thousands = false;
        bool hasDigits = false;
    };
    struct DateToken {
        enum Type { Literal, Day, Month, MonthName, DayName, Year, Hour, Minute, Second, Millis, DateSep, TimeSep };
        Type type;
        int width = 1;  // 1 or 2 digits, 3/4 for names and years
        QString literal;
    };

    void compileNumber();
    void compileDate();
    QString formatNumber(double value, const tapp::FormatSettings& fs) const;
    QString formatInteger(qlonglong value, const tapp::FormatSettings& fs) const;
    QString formatDigits(const QString& intDigits, const QString& fracDigits, const NumberSection& section,
                         const tapp::FormatSettings& fs) const;
    QString formatDate(const QDate& date, const QTime& time, const tapp::FormatSettings& fs) const;
    const NumberSection* sectionFor(int index) const;

    QString m_source;
    QVector<NumberSection> m_sections;
    QVector<DateToken> m_dateTokens;
};

// One-off formatting with a mask; an empty mask gives the default text.
QString formatMask(const QString& mask, const QVariant& value,
                   const tapp::FormatSettings& fs = tapp::FormatSettings::process());

} // namespace trep
