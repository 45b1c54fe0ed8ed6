#pragma once
#include <QChar>
#include <QString>

// The text rules of the numeric edit, kept apart from the widget so they can be
// checked with tables of cases. Separators are those of
// tapp::FormatSettings::process().
namespace numedit {

// Control characters the key filter lets through.
inline constexpr char16_t kCopy = 3;
inline constexpr char16_t kBackspace = 8;
inline constexpr char16_t kEnter = 13;
inline constexpr char16_t kPaste = 22;
inline constexpr char16_t kCut = 24;

// What the key filter sees of the edit: its text, the selection (start and
// length; with no selection the start is the caret) and the decimals wanted.
struct EditState {
    QString text;
    int selStart = 0;
    int selLength = 0;
    int decimals = 2;

    bool wholeTextSelected() const { return selLength == text.size(); }
    bool operator==(const EditState& o) const
    {
        return text == o.text && selStart == o.selStart && selLength == o.selLength && decimals == o.decimals;
    }
};

// One filter step's result: the state it left, the character still to be
// typed (null when swallowed) and whether it asks for the refusal beep.
struct KeyStep {
    EditState state;
    QChar key;
    bool beep = false;

    bool swallowed() const { return key.isNull(); }
};

// The number the text stands for: digits and the first decimal separator are
// kept, everything else skipped; a leading "-" negates a non-zero result.
double TextToValue(const QString& text);

// Fixed notation with `decimals` decimals, rounded half away from zero on 20
// significant digits, no thousands separators. Non-finite values read as 0.
QString ValueToText(double value, int decimals);

// The text painted while the edit has no focus: as ValueToText, with thousands
// separators in the integer part when `showSeparator`.
QString ValueToDisplayText(double value, int decimals, bool showSeparator);

// The whole part of the number the text stands for, read as TextToValue
// reads it but digit by digit: no leading zeros ("0" for none), "-" in front
// of a negative number. Exact for codes of any length.
QString TextToIntegerText(const QString& text);

// The text of the number the text stands for, as ValueToText (or, with
// `showSeparator`, ValueToDisplayText) writes its value; a number whose whole
// part has more digits than a double holds (codes of up to 20 digits) keeps
// every digit.
QString TextToFixedText(const QString& text, int decimals, bool showSeparator);

// No range when both bounds are 0; otherwise min <= value <= max.
bool ValueInRange(double value, double minValue, double maxValue);

// The four filter steps, in the order the edit runs them.
KeyStep FilterKey(const EditState& state, QChar key);
KeyStep ToggleSign(const EditState& state, QChar key);
KeyStep JumpToDecimals(const EditState& state, QChar key);
KeyStep LimitDecimals(const EditState& state, QChar key);

// All four steps; a swallowed character stops the chain.
KeyStep ProcessKey(const EditState& state, QChar key);

// The state after the character is typed as an ordinary edit would: Backspace
// deletes the selection or the character before the caret, a printable
// character replaces the selection. Clipboard and other control characters
// leave the state as it is.
EditState TypeKey(const EditState& state, QChar key);

// ProcessKey followed by TypeKey of what survived: what the user sees.
KeyStep ApplyKey(const EditState& state, QChar key);

} // namespace numedit
