/*
 * Turns a mask into number sections and date tokens once, then formats values by walking those
 * tokens. The constructor compiles the mask both ways because the value's type is known only in
 * format(), which picks the number or the date path. Numbers are first reduced to plain digit
 * strings, by decimalDigits() for doubles and directly for integers, and formatDigits() lays these
 * over the placeholders of the section sectionFor() chose. An empty mask has no sections, so
 * format() must send it to defaultText() before anything reads m_sections[0].
 */
#include "platform/report/DisplayMask.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace trep {

namespace {

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Splits a mask into its ';' sections, leaving quoted text alone.
QStringList splitSections(const QString& mask)
{
    // A null `quote` means outside quoted text; otherwise it holds the character that has to close
    // it, so "'" may stand inside double quotes.
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        // Quote characters are copied along because compileNumber() still needs them to tell
        // literals from placeholders.
        current += c;
    }
    // The last section is added even when empty, so the result has at least one entry: "0;" gives
    // "0" and "".
    sections << current;
    return sections;
}

// |value| rounded half away from zero to `decimals` places, as integer and
// fraction digit strings. The value's 15 significant digits are the base, as a
// user expects 1.005 to round up even though the double lies just below it.
void decimalDigits(double value, int decimals, QString& intPart, QString& fracPart)
{
    char buf[48];
    // One digit, a point, 14 digits and an exponent: 1.005 becomes "1.00500000000000e+00".
    // Infinity and NaN have no 'e' to search for, so the caller must keep them out.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits(1, buf[0]);
    digits.append(buf + 2, 14);
    // Counts the digits before the decimal point. For 0.00123 the exponent is -3 and the count -2,
    // so two zeros go in front and the point moves to position 0.
    int pointPos = std::atoi(std::strchr(buf, 'e') + 1) + 1;
    if (pointPos < 0) {
        digits.insert(0, static_cast<size_t>(-pointPos), '0');
        pointPos = 0;
    }
    const int keep = pointPos + decimals;
    if (keep < static_cast<int>(digits.size())) {
        // With 1.005 and two decimals `keep` is 3: the digit there is '5', so "100" becomes "101"
        // and the result is "1" and "01".
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
                digits[static_cast<size_t>(i--)] = '0';
            // The carry ran past the first digit, so the number grows by one place: 9.995 with two
            // decimals goes from "999" over "000" to "1000", read as 10.00. This also covers
            // `keep` 0, where 0.5 without decimals becomes "1".
            if (i < 0) {
                digits.insert(0, 1, '1');
                ++pointPos;
            } else {
                ++digits[static_cast<size_t>(i)];
            }
        }
    }
    // Large values or many decimals ask for more than the 15 digits at hand; zeros fill the rest.
    const size_t wanted = static_cast<size_t>(pointPos + decimals);
    if (digits.size() < wanted)
        digits.append(wanted - digits.size(), '0');
    std::string ip = digits.substr(0, static_cast<size_t>(pointPos));
    // Leading zeros are dropped, which leaves the integer part empty for values below 1. The
    // section's minimum digit count then decides whether a zero shows.
    const size_t firstNonZero = ip.find_first_not_of('0');
    ip = firstNonZero == std::string::npos ? std::string() : ip.substr(firstNonZero);
    intPart = QString::fromLatin1(ip.data(), static_cast<int>(ip.size()));
    fracPart = QString::fromLatin1(digits.data() + pointPos, decimals);
}

// An empty string counts as all zero, which formatNumber() relies on for sections without
// decimals.
bool isAllZero(const QString& digits)
{
    for (QChar c : digits)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

// Pads with zeros but never shortens: 7 in width 2 gives "07", 123 in width 1 gives "123".
QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Lists the types format() sends through formatInteger(). Bool is not among them and so prints its
// default text.
bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

DisplayMask::DisplayMask(const QString& mask)
    : m_source(mask)
{
    compileNumber();
    compileDate();
}

void DisplayMask::compileNumber()
{
    if (m_source.isEmpty())
        return;
    for (const QString& text : splitSections(m_source)) {
        NumberSection section;
        // Once a '0' has been seen, every later integer placeholder is forced too: "#,##0" has 4
        // placeholders and at least 1 digit, "0#" at least 2.
        bool afterPoint = false;
        bool seenForcedInt = false;
        QChar quote;
        QString literal;
        // Pending text must be stored before each placeholder or point, or it would print in the
        // wrong place.
        auto flushLiteral = [&] {
            if (!literal.isEmpty())
                section.tokens.push_back({NumberToken::Literal, literal});
            literal.clear();
        };
        for (QChar c : text) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    literal += c;
                continue;
            }
            if (isQuote(c)) {
                quote = c;
            } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                flushLiteral();
                section.hasDigits = true;
                const bool forced = c == QLatin1Char('0');
                if (afterPoint) {
                    // A '0' after the point forces all decimals up to its own position: "0.0#" has
                    // 1 to 2 decimals, "0.#0" has exactly 2.
                    ++section.maxDecimals;
                    if (forced)
                        section.minDecimals = section.maxDecimals;
                    section.tokens.push_back({NumberToken::DecDigit, QString()});
                } else {
                    ++section.intPlaceholders;
                    seenForcedInt = seenForcedInt || forced;
                    if (seenForcedInt)
                        ++section.minIntDigits;
                    section.tokens.push_back({NumberToken::IntDigit, QString()});
                }
            } else if (c == QLatin1Char('.')) {
                // Further points are dropped and print nothing.
                if (!afterPoint) {
                    flushLiteral();
                    afterPoint = true;
                    section.tokens.push_back({NumberToken::Point, QString()});
                }
            } else if (c == QLatin1Char(',')) {
                // The comma leaves no token, as formatDigits() works out the separator positions
                // from the digits.
                section.thousands = true;
            } else {
                literal += c;
            }
        }
        flushLiteral();
        // An empty section is kept without tokens so that the ones after it keep their index;
        // sectionFor() then falls back to the first.
        m_sections.push_back(section);
    }
}

void DisplayMask::compileDate()
{
    const QString src = m_source;
    // Decides whether 'm' means minutes or months. In "hh:mm dd/mm" the first pair follows the
    // hour and gives minutes, which clears the flag, so the second gives the month.
    bool lastWasHour = false;
    int i = 0;
    while (i < src.size()) {
        const QChar c = src.at(i).toLower();
        if (isQuote(c)) {
            // A quote that is never closed takes the rest of the mask as literal text.
            const int end = src.indexOf(c, i + 1);
            const int stop = end < 0 ? src.size() : end;
            m_dateTokens.push_back({DateToken::Literal, 0, src.mid(i + 1, stop - i - 1)});
            i = stop + 1;
            continue;
        }
        // Equal letters in either case form one token, whose length picks the form: "ddd" is the
        // short day name, "dddd" the long one.
        int run = 1;
        while (i + run < src.size() && src.at(i + run).toLower() == c)
            ++run;
        DateToken token{DateToken::Literal, 1, QString()};
        bool consumed = true;
        switch (c.unicode()) {
        case 'd': token = {run >= 3 ? DateToken::DayName : DateToken::Day, qMin(run, 4), QString()}; break;
        case 'm':
            if (lastWasHour)
                token = {DateToken::Minute, qMin(run, 2), QString()};
            else
                token = {run >= 3 ? DateToken::MonthName : DateToken::Month, qMin(run, 4), QString()};
            break;
        case 'y': token = {DateToken::Year, run <= 2 ? 2 : 4, QString()}; break;
        case 'h': token = {DateToken::Hour, qMin(run, 2), QString()}; break;
        case 'n': token = {DateToken::Minute, qMin(run, 2), QString()}; break;
        case 's': token = {DateToken::Second, qMin(run, 2), QString()}; break;
        case 'z': token = {DateToken::Millis, run >= 3 ? 3 : 1, QString()}; break;
        // Separators are taken one at a time, so "//" prints two of them.
        case '/': token = {DateToken::DateSep, 1, QString()}; run = 1; break;
        case ':': token = {DateToken::TimeSep, 1, QString()}; run = 1; break;
        default: consumed = false; break;
        }
        if (!consumed) {
            // Taken from the source, not from `c`, to keep the letter's case.
            m_dateTokens.push_back({DateToken::Literal, 0, QString(src.at(i))});
            ++i;
            continue;
        }
        // Separators and literals leave the flag alone; otherwise the ':' in "hh:mm" would turn
        // the minutes into a month.
        if (token.type != DateToken::DateSep && token.type != DateToken::TimeSep)
            lastWasHour = token.type == DateToken::Hour;
        m_dateTokens.push_back(token);
        i += run;
    }
}

// Index 0 is positive, 1 negative and 2 zero. Callers compare the result with the first section to
// see whether a negative value still needs its minus. There must be at least one section.
const DisplayMask::NumberSection* DisplayMask::sectionFor(int index) const
{
    if (index < m_sections.size() && !m_sections[index].tokens.isEmpty())
        return &m_sections[index];
    return &m_sections[0];
}

QString DisplayMask::formatDigits(const QString& intDigits, const QString& fracDigits, const NumberSection& section,
                                  const tapp::FormatSettings& fs) const
{
    QString digits = intDigits;
    if (digits.size() < section.minIntDigits)
        digits = QString(section.minIntDigits - digits.size(), QLatin1Char('0')) + digits;
    QString frac = fracDigits;
    // Zeros beyond the forced decimals go: 1.50 under "0.0#" prints as 1.5.
    while (frac.size() > section.minDecimals && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    QString out;
    out.reserve(digits.size() + frac.size() + 8);
    const int length = digits.size();
    // How many more digits there are than placeholders; negative when there are fewer. The first
    // placeholder prints the surplus: 1234567 under "#,##0" has 4 placeholders and `extra` 3, so
    // it emits "1,234," and the other three emit "567". With 12, `extra` is -2 and the first two
    // placeholders print nothing.
    const int extra = length - section.intPlaceholders;
    auto emitInt = [&](int i) {
        out += digits.at(i);
        // A separator follows a digit when the number of digits still to come is a multiple of
        // three, but not after the last.
        const int rest = length - 1 - i;
        if (section.thousands && rest > 0 && rest % 3 == 0)
            out += fs.thousandSeparator;
    };
    int intIndex = 0;
    int decIndex = 0;
    for (const NumberToken& token : section.tokens) {
        switch (token.type) {
        case NumberToken::Literal:
            out += token.literal;
            break;
        case NumberToken::IntDigit: {
            const int pos = intIndex + extra;
            if (intIndex == 0) {
                for (int i = 0; i <= pos; ++i)
                    emitInt(i);
            } else if (pos >= 0) {
                emitInt(pos);
            }
            ++intIndex;
            break;
        }
        case NumberToken::Point:
            // Without integer placeholders the digits would be lost, so they print before the
            // point: 12.5 under ".00" shows 12 and then the decimals.
            if (section.intPlaceholders == 0)
                for (int i = 0; i < length; ++i)
                    emitInt(i);
            // No separator is left hanging when all decimals were trimmed: 3 under "0.##" prints
            // "3".
            if (!frac.isEmpty())
                out += fs.decimalSeparator;
            break;
        case NumberToken::DecDigit:
            if (decIndex < frac.size())
                out += frac.at(decIndex);
            ++decIndex;
            break;
        }
    }
    return out;
}

QString DisplayMask::formatNumber(double value, const tapp::FormatSettings& fs) const
{
    // decimalDigits() can't take infinity or NaN.
    if (!std::isfinite(value))
        return defaultText(value, fs);
    const int index = value < 0 ? 1 : (value == 0 ? 2 : 0);
    const NumberSection* section = sectionFor(index);
    // A negative section brings its own sign, so -5 under "0;(0)" prints "(5)", while under "0" it
    // prints "-5".
    bool minus = value < 0 && section == &m_sections[0];
    QString ip;
    QString fp;
    decimalDigits(value, section->maxDecimals, ip, fp);
    // For example, -0.004 under "0.00" leaves an empty integer part and "00". The digits are made
    // again because the zero section may have another number of decimals.
    if (index != 2 && ip.isEmpty() && isAllZero(fp)) {
        // Rounded away to nothing: print as zero, never as "-0".
        section = sectionFor(2);
        minus = false;
        decimalDigits(0.0, section->maxDecimals, ip, fp);
    }
    const QString text = formatDigits(ip, fp, *section, fs);
    return minus ? QLatin1Char('-') + text : text;
}

// Works on the integer itself, so long values keep all their digits where a double would be
// limited to 15.
QString DisplayMask::formatInteger(qlonglong value, const tapp::FormatSettings& fs) const
{
    const int index = value < 0 ? 1 : (value == 0 ? 2 : 0);
    const NumberSection* section = sectionFor(index);
    const bool minus = value < 0 && section == &m_sections[0];
    // Unsigned subtraction also handles the lowest qlonglong, whose positive counterpart doesn't
    // fit the signed type.
    const qulonglong magnitude = value < 0 ? qulonglong(0) - qulonglong(value) : qulonglong(value);
    // Zero becomes an empty string, as in decimalDigits(), so "0" prints a zero and "#" prints
    // nothing.
    const QString ip = magnitude == 0 ? QString() : QString::number(magnitude);
    const QString text = formatDigits(ip, QString(section->maxDecimals, QLatin1Char('0')), *section, fs);
    return minus ? QLatin1Char('-') + text : text;
}

QString DisplayMask::formatDate(const QDate& date, const QTime& time, const tapp::FormatSettings& fs) const
{
    // Day and month names come from the application's default locale, whereas the date separator
    // comes from `fs`.
    const QLocale locale;
    QString out;
    for (const DateToken& t : m_dateTokens) {
        switch (t.type) {
        case DateToken::Literal: out += t.literal; break;
        case DateToken::Day: out += padded(date.day(), t.width); break;
        case DateToken::DayName:
            out += locale.dayName(date.dayOfWeek(), t.width >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
            break;
        case DateToken::Month: out += padded(date.month(), t.width); break;
        case DateToken::MonthName:
            out += locale.monthName(date.month(), t.width >= 4 ? QLocale::LongFormat : QLocale::ShortFormat);
            break;
        case DateToken::Year: out += t.width == 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4); break;
        case DateToken::Hour: out += padded(time.hour(), t.width); break;
        case DateToken::Minute: out += padded(time.minute(), t.width); break;
        case DateToken::Second: out += padded(time.second(), t.width); break;
        case DateToken::Millis: out += padded(time.msec(), t.width); break;
        case DateToken::DateSep: out += fs.dateSeparator; break;
        case DateToken::TimeSep: out += QLatin1Char(':'); break;
        }
    }
    return out;
}

QString DisplayMask::format(const QVariant& value, const tapp::FormatSettings& fs) const
{
    // Null prints nothing, even under a mask that consists of literal text.
    if (!value.isValid() || value.isNull())
        return QString();
    if (m_source.isEmpty())
        return defaultText(value, fs);
    const int type = value.typeId();
    switch (type) {
    // A plain date counts as midnight, so time letters in the mask print zeros.
    case QMetaType::QDate: return formatDate(value.toDate(), QTime(0, 0), fs);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return formatDate(dt.date(), dt.time(), fs);
    }
    // A plain time gets a fixed date so that date letters in the mask have something to print.
    case QMetaType::QTime: return formatDate(QDate(1899, 12, 30), value.toTime(), fs);
    case QMetaType::Double:
    case QMetaType::Float: return formatNumber(value.toDouble(), fs);
    case QMetaType::QString: {
        // Some drivers hand exact decimals over as text; they still print as
        // numbers, when the mask is a number mask.
        if (!m_sections[0].hasDigits)
            return value.toString();
        bool ok = false;
        // The C locale reads '.' as the decimal point whatever the user's settings. Text that
        // doesn't parse is returned as it came, untrimmed.
        const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        return ok ? formatNumber(number, fs) : value.toString();
    }
    default:
        if (isIntegerType(type))
            return formatInteger(value.toLongLong(), fs);
        return defaultText(value, fs);
    }
}

QString DisplayMask::defaultText(const QVariant& value, const tapp::FormatSettings& fs)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // At most 15 significant digits without trailing zeros. The exponent is then rewritten, so
        // 1e+20 shows as "1E20".
        QString text = QString::number(value.toDouble(), 'g', 15);
        text.replace(QLatin1Char('.'), fs.decimalSeparator);
        text.replace(QLatin1String("e+"), QLatin1String("E"));
        text.replace(QLatin1String("e-"), QLatin1String("E-"));
        return text;
    }
    case QMetaType::QDate: return value.toDate().toString(fs.qtDatePattern());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString text = dt.date().toString(fs.qtDatePattern());
        // Midnight is taken as a date without a time and prints the date alone.
        if (dt.time() != QTime(0, 0))
            text += QLatin1Char(' ') + dt.time().toString(QStringLiteral("hh:mm:ss"));
        return text;
    }
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return value.toString();
    }
}

QString formatMask(const QString& mask, const QVariant& value, const tapp::FormatSettings& fs)
{
    // Compiles the mask on each call; for many values, keep a DisplayMask instead.
    return DisplayMask(mask).format(value, fs);
}

} // namespace trep
