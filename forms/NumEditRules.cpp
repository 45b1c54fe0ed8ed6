/*
 * Turns edit text into numbers and back, and decides what each typed character does to the text. A
 * key runs through ProcessKey: FilterKey first, then ToggleSign, JumpToDecimals and LimitDecimals,
 * each given the state and key the step before returned, until one swallows the key. Formatting
 * takes a double through fixedDigits and rounded; a text with a long whole part skips the double
 * and hands its own digits to rounded. The functions change no shared state and depend only on
 * their arguments and the process's separators.
 */
#include "forms/NumEditRules.h"

#include "platform/app/FormatSettings.h"

#include <QByteArray>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace numedit {
namespace {

// Text is read with the separator in force at the call: when that is ".", the text "1,50" reads as
// 150, because the comma is skipped like a thousands separator.
QChar decimalSeparator() { return tapp::FormatSettings::process().decimalSeparator; }
QChar thousandSeparator() { return tapp::FormatSettings::process().thousandSeparator; }

// ASCII digits only, since the parsers below cast the character to char; QChar::isDigit would also
// accept the digits of other scripts.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isClipboardKey(QChar c)
{
    return c.unicode() == kCopy || c.unicode() == kPaste || c.unicode() == kCut;
}

KeyStep pass(const EditState& state, QChar key) { return KeyStep{state, key, false}; }
// The null key is what marks the step as swallowed; the state goes back unchanged.
KeyStep refuse(const EditState& state) { return KeyStep{state, QChar(), true}; }

// The magnitude as decimal digits rounded to `decimals` places: the integer
// part (no leading zeros but one) and exactly `decimals` fraction digits.
// Going through 20 significant digits first keeps binary noise such as
// 0.125 -> 0.12499999... from deciding the rounding.
struct FixedDigits {
    std::string integer;
    std::string fraction;
    bool isZero() const { return integer.find_first_not_of('0') == std::string::npos
                                 && fraction.find_first_not_of('0') == std::string::npos; }
};

// `digits` with `point` of them before the decimal point, rounded half away
// from zero to `decimals` places. The first digit is a guard for the carry.
FixedDigits rounded(std::string digits, int point, int decimals)
{
    // Values below 0.1 arrive with no digit before the point: 0.05 comes as "05..." with point 0
    // and becomes "005..." with point 1, so the whole part is never empty.
    if (point < 1) {
        digits.insert(0, static_cast<size_t>(1 - point), '0');
        point = 1;
    }
    const size_t keep = static_cast<size_t>(point) + static_cast<size_t>(decimals);
    if (keep < digits.size()) {
        const bool roundUp = digits[keep] >= '5';
        digits.resize(keep);
        // Carries leftwards through the nines: 9.96875 at 1 decimal comes as "0996875...", is cut
        // to "099" and becomes "100", read as 10.0. Without the guard zero in front, the carry
        // would be lost.
        for (size_t i = keep; roundUp && i-- > 0;) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
    } else {
        // fixedDigits supplies 20 digits, so whatever a long fraction or a very large whole part
        // needs beyond them is filled with zeros.
        digits.append(keep - digits.size(), '0');
    }

    FixedDigits out;
    out.integer = digits.substr(0, static_cast<size_t>(point));
    out.fraction = digits.substr(static_cast<size_t>(point));
    const size_t firstNonZero = out.integer.find_first_not_of('0');
    out.integer = firstNonZero == std::string::npos ? "0" : out.integer.substr(firstNonZero);
    return out;
}

// Expects a finite magnitude without a sign. The point lies two places past the exponent, one for
// the digit that scientific notation puts before it and one for the guard: 12.5 prints as
// 1.25...e+01, so "0125..." gets point 3.
FixedDigits fixedDigits(double magnitude, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.19Le", static_cast<long double>(magnitude));
    // buf: d.ddddddddddddddddddde+XX
    std::string significant;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            significant += *p;
    const int exponent = *p ? std::atoi(p + 1) : 0;

    // A guard digit in front absorbs a carry out of the highest digit.
    return rounded("0" + significant, exponent + 2, decimals);
}

QString groupThousands(const std::string& integer, QChar separator)
{
    QString out;
    const int n = static_cast<int>(integer.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes in where the digits left are a multiple of three: 1234567 gets one
        // before the 2 and one before the 5. The test on i keeps 123456 from starting with one.
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += QLatin1Char(integer[static_cast<size_t>(i)]);
    }
    return out;
}

QString formatFixed(double value, int decimals, bool showSeparator)
{
    if (!std::isfinite(value))
        value = 0;
    decimals = qBound(0, decimals, 255);
    const FixedDigits d = fixedDigits(std::fabs(value), decimals);
    QString out;
    // The sign is decided after rounding: -0.004 at 2 decimals has only zeros left and is written
    // without a minus.
    if (value < 0 && !d.isZero())
        out += QLatin1Char('-');
    out += showSeparator ? groupThousands(d.integer, thousandSeparator())
                         : QString::fromLatin1(d.integer.c_str());
    if (decimals > 0)
        out += decimalSeparator() + QString::fromLatin1(d.fraction.c_str());
    return out;
}

int separatorIndex(const QString& text) { return text.indexOf(decimalSeparator()); }

// The digits of a text as TextToValue reads them, without going through a
// double: the whole part without leading zeros and the fraction.
struct TextDigits {
    std::string integer;
    std::string fraction;
    bool negative = false;
};

TextDigits textDigits(const QString& text)
{
    const QChar separator = decimalSeparator();
    TextDigits d;
    bool separatorSeen = false;
    for (QChar c : text) {
        if (isDigit(c))
            (separatorSeen ? d.fraction : d.integer) += static_cast<char>(c.unicode());
        else if (c == separator)
            separatorSeen = true;
    }
    // Leading zeros go first because TextToFixedText chooses its path by the length of the whole
    // part; "000012" has to count as two digits.
    const size_t firstNonZero = d.integer.find_first_not_of('0');
    d.integer = firstNonZero == std::string::npos ? std::string() : d.integer.substr(firstNonZero);
    const bool zero = d.integer.empty() && d.fraction.find_first_not_of('0') == std::string::npos;
    d.negative = !zero && text.startsWith(QLatin1Char('-'));
    return d;
}

// Whole parts up to this many digits are held exactly by a double.
constexpr size_t kDoubleDigits = 15;

} // namespace

double TextToValue(const QString& text)
{
    const QChar separator = decimalSeparator();
    QByteArray digits("0");
    bool separatorSeen = false;
    for (QChar c : text) {
        if (isDigit(c)) {
            digits += static_cast<char>(c.unicode());
        } else if (c == separator && !separatorSeen) {
            digits += '.';
            separatorSeen = true;
        }
    }
    const bool onlyTheStartDigit = digits == "0";
    if (digits.endsWith('.'))
        digits += '0';
    double value = digits.toDouble();
    if (!onlyTheStartDigit && text.startsWith(QLatin1Char('-')))
        value = -value;
    return value == 0 ? 0.0 : value;  // no -0
}

QString ValueToText(double value, int decimals) { return formatFixed(value, decimals, false); }

// Cuts the fraction off without rounding: 12.99 gives "12". A value between -1 and 0 gives "0"
// with no minus, since the empty whole part returns before the sign is looked at.
QString TextToIntegerText(const QString& text)
{
    const TextDigits d = textDigits(text);
    if (d.integer.empty())
        return QStringLiteral("0");
    return (d.negative ? QStringLiteral("-") : QString()) + QString::fromLatin1(d.integer.c_str());
}

QString TextToFixedText(const QString& text, int decimals, bool showSeparator)
{
    const TextDigits d = textDigits(text);
    // Short whole parts go through the double, so they come out exactly as ValueToText writes the
    // value. From 16 digits on, a double could change the last ones, so the text's own digits are
    // rounded instead.
    if (d.integer.size() <= kDoubleDigits)
        return formatFixed(TextToValue(text), decimals, showSeparator);
    decimals = qBound(0, decimals, 255);
    // The point counts the guard zero too, hence the size plus one.
    const FixedDigits f = rounded("0" + d.integer + d.fraction, static_cast<int>(d.integer.size()) + 1, decimals);
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += showSeparator ? groupThousands(f.integer, thousandSeparator()) : QString::fromLatin1(f.integer.c_str());
    if (decimals > 0)
        out += decimalSeparator() + QString::fromLatin1(f.fraction.c_str());
    return out;
}

QString ValueToDisplayText(double value, int decimals, bool showSeparator)
{
    return formatFixed(value, decimals, showSeparator);
}

bool ValueInRange(double value, double minValue, double maxValue)
{
    if (minValue == 0 && maxValue == 0)
        return true;
    return minValue <= value && value <= maxValue;
}

KeyStep FilterKey(const EditState& state, QChar key)
{
    // A null key passes without a beep, and ProcessKey then treats it as already swallowed.
    if (key.isNull())
        return pass(state, key);
    // Both "," and "." type the decimal separator, whichever the settings use. The later steps
    // compare against that separator, so this mapping has to come before them.
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = decimalSeparator();

    const bool allowed = isClipboardKey(key) || key.unicode() == kBackspace || key == QLatin1Char('-')
                         || key == decimalSeparator() || isDigit(key);
    if (!allowed)
        return refuse(state);
    // Nothing may be typed in front of the minus sign.
    if (key != QLatin1Char('-') && state.selStart == 0 && state.selLength == 0
        && TextToValue(state.text) < 0)
        return refuse(state);
    if (key == decimalSeparator() && state.decimals == 0)
        return refuse(state);
    return pass(state, key);
}

// Flips the sign in place and swallows the key: "12.50" with the caret at 2 becomes "-12.50" with
// the caret at 3. A zero value keeps its text. An empty text counts as wholly selected, so there
// the "-" is typed as a character.
KeyStep ToggleSign(const EditState& state, QChar key)
{
    // With the whole text selected the "-" simply replaces it.
    if (key != QLatin1Char('-') || state.wholeTextSelected())
        return pass(state, key);

    const double value = TextToValue(state.text);
    EditState out = state;
    if (value > 0)
        out.text.prepend(QLatin1Char('-'));
    else if (value < 0)
        out.text.remove(0, 1);
    // The caret stays beside the same digit.
    out.selStart = qMax(0, state.selStart + int(out.text.size() - state.text.size()));
    out.selLength = 0;
    return KeyStep{out, QChar(), false};
}

// When the text already has a separator, the key only moves the caret behind it, so a second one
// is never typed. Otherwise the separator is let through: "12345" with the caret at 1 and 2
// decimals is cut to "123" and then becomes "1.23".
KeyStep JumpToDecimals(const EditState& state, QChar key)
{
    if (key != decimalSeparator() || state.wholeTextSelected())
        return pass(state, key);

    EditState out = state;
    const int separator = separatorIndex(state.text);
    if (separator >= 0) {
        out.selStart = separator + 1;
        out.selLength = 0;
        return KeyStep{out, QChar(), false};
    }
    // Digits past the room for decimals are dropped, so the separator never
    // leaves more than `decimals` digits after it.
    if (state.selStart + state.decimals < state.text.size()) {
        out.text.truncate(state.selStart + state.decimals);
        out.selLength = 0;
    }
    return pass(out, key);
}

// Makes typing inside a full fraction overwrite instead of grow.
KeyStep LimitDecimals(const EditState& state, QChar key)
{
    // Backspace and the clipboard commands never push digits out.
    if (key.isNull() || key.unicode() == kBackspace || isClipboardKey(key))
        return pass(state, key);
    const int separator = separatorIndex(state.text);
    // Counted from 1, the separator's position equals the 0-based index of the first decimal, so
    // selStart compares with it directly. A caret before the separator is not limited.
    const int position = separator + 1;  // 1-based
    const bool decimalPartFull = separator >= 0 && state.selStart >= position
                                 && state.text.size() - position >= state.decimals
                                 && state.selLength == 0;
    if (!decimalPartFull)
        return pass(state, key);

    if (state.selStart >= state.text.size())
        return refuse(state);
    // The last decimal makes room: in "1.23" with the caret at 2, a 9 first leaves "1.2" and then
    // gives "1.92". With the caret at the end there is nothing to push out, and the key is refused
    // above.
    EditState out = state;
    out.text.chop(1);
    return pass(out, key);
}

// A swallowed key can still return a changed state, such as a flipped sign or a moved caret, so
// callers must apply the state either way.
KeyStep ProcessKey(const EditState& state, QChar key)
{
    KeyStep step = FilterKey(state, key);
    for (auto next : {ToggleSign, JumpToDecimals, LimitDecimals}) {
        if (step.swallowed())
            break;
        step = next(step.state, step.key);
    }
    return step;
}

// Applies no rules of its own. TNumEdit uses the result to measure the text before QLineEdit does
// the real insertion.
EditState TypeKey(const EditState& state, QChar key)
{
    EditState out = state;
    if (key.unicode() == kBackspace) {
        if (state.selLength > 0) {
            out.text.remove(state.selStart, state.selLength);
        } else if (state.selStart > 0) {
            out.text.remove(state.selStart - 1, 1);
            out.selStart = state.selStart - 1;
        }
    } else if (key.isPrint()) {
        out.text.replace(state.selStart, state.selLength, key);
        out.selStart = state.selStart + 1;
    } else {
        return out;
    }
    out.selLength = 0;
    return out;
}

// Does the typing on the state alone, whereas TNumEdit calls ProcessKey and leaves the typing to
// QLineEdit.
KeyStep ApplyKey(const EditState& state, QChar key)
{
    KeyStep step = ProcessKey(state, key);
    if (!step.swallowed())
        step.state = TypeKey(step.state, step.key);
    return step;
}

} // namespace numedit
