// The numeric edit: its text rules as tables of cases, then a real TNumEdit
// driven with key, mouse and focus events (pt-BR: decimal comma, thousands point).
#include "forms/NumEdit.h"
#include "forms/NumEditRules.h"
#include "platform/app/Beep.h"
#include "platform/app/FormatSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using numedit::EditState;

namespace {

// Separators of another locale for the length of one test.
class ScopedSeparators {
public:
    // The initializer list copies the process settings before the body runs, so the copy still
    // holds the old separators. The new ones are process-wide: whatever formats or parses numbers
    // while the object lives sees them, not just the test that made it.
    ScopedSeparators(QChar decimal, QChar thousand)
        : m_saved(tapp::FormatSettings::process())
    {
        tapp::FormatSettings::process().decimalSeparator = decimal;
        tapp::FormatSettings::process().thousandSeparator = thousand;
    }
    // Puts the whole settings object back, also when a failed ASSERT leaves the test early, so
    // later tests find the decimal comma they are written for.
    ~ScopedSeparators() { tapp::FormatSettings::process() = m_saved; }

private:
    // Held by value: a reference to process() would change along with it and leave nothing to
    // restore.
    tapp::FormatSettings m_saved;
};

// ---------------------------------------------------------------------------
// Text and value

TEST(NumEditText, TextToValueKeepsDigitsFirstSeparatorAndLeadingMinus)
{
    // The text is read leniently rather than rejected. In "1,2,3" the first comma is the decimal
    // one and the second is dropped, which leaves 1.23; in "1.234,5" the point goes and 1234.5
    // remains. A minus counts just as the first character: "5-" gives 5, and " -3" gives 3 because
    // the blank stands before the sign, while "--3" is still -3.
    struct Case {
        QString text;
        double value;
    };
    const std::vector<Case> cases = {
        {"", 0},          {"-", 0},         {"-0", 0},         {"0", 0},
        {"12,34", 12.34}, {"1.234,5", 1234.5}, {"-12,5", -12.5}, {"1,2,3", 1.23},
        {"a7b", 7},       {"5-", 5},        {"-,5", -0.5},     {",", 0},
        {"12,", 12},      {"--3", -3},      {" -3", 3},        {",5", 0.5},
        {",5,6", 0.56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_DOUBLE_EQ(c.value, numedit::TextToValue(c.text));
    }
    // EXPECT_DOUBLE_EQ holds 0.0 and -0.0 to be equal, so the "-0" row above cannot tell them
    // apart; the sign bit can.
    EXPECT_FALSE(std::signbit(numedit::TextToValue("-0,00"))) << "no negative zero";
}

TEST(NumEditText, ValueToTextIsFixedNotationRoundedHalfAwayFromZero)
{
    struct Case {
        double value;
        int decimals;
        QString text;
    };
    // The halves decide the rounding rule: 0.125 and 0.5 are exact in binary, and rounding half to
    // even would give "0,12" and "0". 2.675 looks like a half but is stored a little lower, so
    // "2,67" is right, and adding a small correction before rounding would break that row. The
    // sign is chosen after rounding, so -0.004 with two decimals loses it.
    const std::vector<Case> cases = {
        {1234567.5, 2, "1234567,50"},
        {0, 2, "0,00"},
        {1, 0, "1"},
        {-5, 0, "-5"},
        {0.125, 2, "0,13"},       // exact half in binary
        {-0.125, 2, "-0,13"},
        {2.675, 2, "2,67"},       // stored just below the half
        {9.996, 2, "10,00"},      // carry into the integer part
        {999.5, 0, "1000"},
        {0.5, 0, "1"},
        {-0.004, 2, "0,00"},      // rounds to zero: no "-0,00"
        {123.456, 5, "123,45600"},
        {0.00001, 3, "0,000"},
        {12345678901234.56, 2, "12345678901234,56"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.text, numedit::ValueToText(c.value, c.decimals));
    }
}

TEST(NumEditText, DisplayTextGroupsThousandsOnlyWhenAsked)
{
    struct Case {
        double value;
        int decimals;
        bool separators;
        QString text;
    };
    // Grouping has to come after rounding: 999999.999 first becomes 1000000,00 and then gets its
    // two points. The sign does not count as a digit, so -100 stays "-100" with no point behind
    // the minus.
    const std::vector<Case> cases = {
        {1234567.5, 2, true, "1.234.567,50"},
        {1234567.5, 2, false, "1234567,50"},
        {-1234567.5, 2, true, "-1.234.567,50"},
        {-100, 0, true, "-100"},
        {999, 0, true, "999"},
        {1000, 0, true, "1.000"},
        {999999.999, 2, true, "1.000.000,00"},
        {1, 0, true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.text, numedit::ValueToDisplayText(c.value, c.decimals, c.separators));
    }
}

// Codes longer than a double holds keep every digit; shorter numbers read and
// print as their value does.
TEST(NumEditText, LongCodesKeepEveryDigitFromTextToText)
{
    // Two results are checked per text: "fixed" is rounded to the wanted decimals, while "integer"
    // cuts the decimals off. With "1234567890123456789,5" and no decimals, fixed ends in 790 and
    // integer in 789.
    struct Case {
        QString text;
        int decimals;
        bool separators;
        QString fixed;
        QString integer;
    };
    // A double carries 53 bits, about 15 to 17 digits, so ...890 and ...891 at twenty digits would
    // come out alike if the text went through a value. The rounding has to carry in the text as
    // well: "9999999999999999999,96" with one decimal turns all its nines over and grows by a
    // digit. Leading zeros go, and "-0,4" without decimals rounds to zero and loses its sign.
    const std::vector<Case> cases = {
        {"12345678901234567890", 0, true, "12.345.678.901.234.567.890", "12345678901234567890"},
        {"12345678901234567891", 0, false, "12345678901234567891", "12345678901234567891"},
        {"99999999999999999999", 0, true, "99.999.999.999.999.999.999", "99999999999999999999"},
        {"905529713451892", 0, true, "905.529.713.451.892", "905529713451892"},
        {"0012345678901234567890", 0, false, "12345678901234567890", "12345678901234567890"},
        {"-12345678901234567890", 0, true, "-12.345.678.901.234.567.890", "-12345678901234567890"},
        {"1234567890123456789,5", 0, false, "1234567890123456790", "1234567890123456789"},
        {"9999999999999999999,96", 1, false, "10000000000000000000,0", "9999999999999999999"},
        {"1234,5", 2, true, "1.234,50", "1234"},
        {"", 0, false, "0", "0"},
        {"-", 2, false, "0,00", "0"},
        {"-0,4", 0, false, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.fixed, numedit::TextToFixedText(c.text, c.decimals, c.separators));
        EXPECT_EQ(c.integer, numedit::TextToIntegerText(c.text));
    }
}

TEST(NumEditText, ValueInRangeAppliesBothBoundsUnlessBothAreZero)
{
    struct Case {
        double value, min, max;
        bool inRange;
    };
    // Both bounds at zero mean no range at all, so -1e9 passes. A single zero is a real bound: -1
    // is refused for 0 to 10, and -3 is accepted for -5 to 0. The bounds themselves belong to the
    // range, as 1 and 10 show.
    const std::vector<Case> cases = {
        {-1e9, 0, 0, true}, {11, 1, 10, false}, {10, 1, 10, true}, {1, 1, 10, true},
        {0.5, 1, 10, false}, {-1, 0, 10, false}, {5, 0, 10, true}, {-3, -5, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in [" << c.min << ", " << c.max << "]");
        EXPECT_EQ(c.inRange, numedit::ValueInRange(c.value, c.min, c.max));
    }
}

TEST(NumEditText, FollowsTheProcessSeparators)
{
    // The guard needs a name: an unnamed temporary would restore the old separators at the end of
    // this statement, before the checks below.
    ScopedSeparators pointLocale(QLatin1Char('.'), QLatin1Char(','));
    EXPECT_DOUBLE_EQ(1234.5, numedit::TextToValue("1,234.5"));
    EXPECT_EQ(QString("1,234,567.50"), numedit::ValueToDisplayText(1234567.5, 2, true));
    // The comma is the thousands sign here, yet typing it gives the decimal point: either
    // separator key stands for the decimal one, the mirror of '.' becoming ',' in the default
    // locale.
    const numedit::KeyStep typed = numedit::ApplyKey(EditState{"12", 2, 0, 2}, QLatin1Char(','));
    EXPECT_EQ(QString("12."), typed.state.text);
}

// ---------------------------------------------------------------------------
// Key filter

struct KeyCase {
    const char* name;
    // The state is given as a braced list in this order; {"12,34", 3, 2, 2} is a text whose two
    // decimals are selected, in a field that allows two.
    EditState before;  // text, selStart, selLength, decimals
    QChar key;
    QString text;      // after typing
    // Expected caret, counted in characters from the start of the resulting text. The loop also
    // demands that no selection is left.
    int caret;
    bool beep;
};

QChar ch(char16_t c) { return QChar(c); }

TEST(NumEditKeys, TypingFollowsTheFilterSteps)
{
    // Worked rows. A comma typed at 2 in "12345" first trims the tail to two digits, leaving
    // "1234", then goes in: "12,34", caret 3. Over the selected "23" the trim comes first too and
    // drops the selection, so "123" becomes "1,23". A digit inside full decimals pushes the last
    // one out: '9' at 3 in "12,34" leaves "12,3", then "12,93". With the decimals selected nothing
    // is pushed, since the digit replaces them. Copy at the same place must not push either.
    const std::vector<KeyCase> cases = {
        {"point becomes the decimal comma", {"12", 2, 0, 2}, '.', "12,", 3, false},
        {"comma is the decimal comma", {"12", 2, 0, 2}, ',', "12,", 3, false},
        {"letter is refused", {"12", 2, 0, 2}, 'a', "12", 2, true},
        {"space is refused", {"12", 1, 0, 2}, ' ', "12", 1, true},
        {"Enter is refused", {"12", 2, 0, 2}, ch(numedit::kEnter), "12", 2, true},
        {"no separator without decimals", {"12", 2, 0, 0}, ',', "12", 2, true},
        {"no point without decimals", {"12", 2, 0, 0}, '.', "12", 2, true},
        {"digit in front of the minus", {"-5", 0, 0, 0}, '7', "-5", 0, true},
        {"paste in front of the minus", {"-5", 0, 0, 0}, ch(numedit::kPaste), "-5", 0, true},
        {"minus at 0 of a negative drops it", {"-5", 0, 0, 0}, '-', "5", 0, false},
        {"digit after the minus", {"-5", 1, 0, 0}, '7', "-75", 2, false},
        {"minus makes a positive negative", {"12", 1, 0, 0}, '-', "-12", 2, false},
        {"minus makes a negative positive", {"-12", 2, 0, 0}, '-', "12", 1, false},
        {"minus on a partly selected zero", {"0,00", 0, 1, 2}, '-', "0,00", 0, false},
        {"minus replaces a whole selection", {"0,00", 0, 4, 2}, '-', "-", 1, false},
        {"minus into an empty text", {"", 0, 0, 2}, '-', "-", 1, false},
        {"digit at the end of a full decimal part", {"12,34", 5, 0, 2}, '5', "12,34", 5, true},
        {"digit inside a full decimal part", {"12,34", 4, 0, 2}, '5', "12,35", 5, false},
        {"digit right after the comma", {"12,34", 3, 0, 2}, '9', "12,93", 4, false},
        {"Backspace inside a full decimal part", {"12,34", 4, 0, 2}, ch(numedit::kBackspace), "12,4", 3, false},
        {"Backspace at the end of a full decimal part", {"12,34", 5, 0, 2}, ch(numedit::kBackspace), "12,3", 4, false},
        {"selection inside a full decimal part", {"12,34", 3, 2, 2}, '9', "12,9", 4, false},
        {"digit before the comma", {"12,34", 2, 0, 2}, '9', "129,34", 3, false},
        {"digit in a part not yet full", {"12,3", 4, 0, 2}, '4', "12,34", 5, false},
        {"copy inside a full decimal part", {"12,34", 4, 0, 2}, ch(numedit::kCopy), "12,34", 4, false},
        {"comma cuts to the room for decimals", {"12345", 2, 0, 2}, ',', "12,34", 3, false},
        {"comma with just enough room", {"123", 1, 0, 2}, ',', "1,23", 2, false},
        {"comma jumps behind the existing one", {"12,34", 0, 0, 2}, ',', "12,34", 3, false},
        {"comma replaces a whole selection", {"12,34", 0, 5, 2}, ',', ",", 1, false},
        {"comma over a partial selection is cut first", {"12345", 1, 2, 2}, ',', "1,23", 2, false},
        // A text that starts with the separator has one all the same.
        {"comma behind a leading comma", {",5", 2, 0, 2}, ',', ",5", 1, false},
        {"comma in front of a leading comma", {",50", 0, 0, 2}, ',', ",50", 1, false},
        {"point behind a leading comma", {",5", 1, 0, 2}, '.', ",5", 1, false},
        {"digit at the end of a full part after a leading comma", {",34", 3, 0, 2}, '5', ",34", 3, true},
        {"digit inside a full part after a leading comma", {",34", 2, 0, 2}, '5', ",35", 3, false},
        {"digit in front of a leading comma", {",34", 0, 0, 2}, '1', "1,34", 1, false},
        {"minus in front of a leading comma", {",5", 1, 0, 2}, '-', "-,5", 2, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // ApplyKey yields the state once the character is in the text. ProcessKey, tested next,
        // stops before that insertion, so the two give different texts for the same key.
        const numedit::KeyStep step = numedit::ApplyKey(c.before, c.key);
        EXPECT_EQ(c.text, step.state.text);
        EXPECT_EQ(c.caret, step.state.selStart);
        // Holds for refused keys and for the minus on a partly selected zero too: the text stays,
        // the selection goes.
        EXPECT_EQ(0, step.state.selLength);
        EXPECT_EQ(c.beep, step.beep);
    }
}

TEST(NumEditKeys, StepsSwallowOnlyWhatTheyHandle)
{
    // The sign and the jump to the decimals rewrite the text themselves; a
    // separator that only trims the text is still typed afterwards.
    EXPECT_TRUE(numedit::ProcessKey({"12", 1, 0, 2}, '-').swallowed());
    EXPECT_TRUE(numedit::ProcessKey({"12,34", 0, 0, 2}, ',').swallowed());
    // The tail is cut to the two digits that fit, but the comma is not in the text yet; a step
    // reported as swallowed here would lose it.
    EXPECT_FALSE(numedit::ProcessKey({"12345", 2, 0, 2}, ',').swallowed());
    // An empty text has no number whose sign could be turned, so the minus goes in like an
    // ordinary character.
    EXPECT_FALSE(numedit::ProcessKey({"", 0, 0, 2}, '-').swallowed());
    // The step has dropped the 4 and hands the 5 on; inserting it at the caret, position 4, then
    // gives "12,35".
    const numedit::KeyStep pushed = numedit::ProcessKey({"12,34", 4, 0, 2}, '5');
    EXPECT_EQ(QString("12,3"), pushed.state.text);
    EXPECT_EQ(QChar('5'), pushed.key);
}

// ---------------------------------------------------------------------------
// The widget

class NumEditWidgetTest : public ::testing::Test {
protected:
    // Leaves the window active with the focus in the plain line edit, so that a test's first move
    // into the numeric edit is a real entry.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        edit->setObjectName("NumEdit1");
        other = new QLineEdit(&window);
        other->setObjectName("other");
        layout->addWidget(edit);
        layout->addWidget(other);
        window.resize(240, 90);
        window.show();
        window.activateWindow();
        // A widget gets keyboard focus only in the active window, so without this wait hasFocus()
        // in the tests would depend on timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus(Qt::TabFocusReason);
        // The beep count is shared by the whole process; reset last, it leaves out what earlier
        // tests and the focus moves above may have added.
        tapp::resetBeepCount();
    }

    // Focus by Tab, as the user would move in.
    void focusEdit()
    {
        edit->setFocus(Qt::TabFocusReason);
        // A failed ASSERT in a helper returns from the helper alone: the failure is recorded, but
        // the calling test goes on.
        ASSERT_TRUE(edit->hasFocus());
    }

    // The events go straight to the edit, one press and release per character, whichever widget
    // has the focus.
    void type(const QString& keys) { QTest::keyClicks(edit, keys); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(edit, k, m); }

    // Owns the two fields below through Qt's parent link and deletes them with itself, so the
    // fixture has nothing to free.
    QWidget window;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(NumEditWidgetTest, StartsAsARightAlignedZeroWithTwoDecimals)
{
    EXPECT_EQ(Qt::AlignRight, edit->Alignment());
    EXPECT_EQ(2, edit->Decimals());
    EXPECT_TRUE(edit->ShowSeparator());
    EXPECT_EQ(0.0, edit->Value());
    EXPECT_EQ(QString("0,00"), edit->text());
}

TEST_F(NumEditWidgetTest, TypedCharactersGoThroughTheFilter)
{
    focusEdit();
    // Entering has selected the whole "0,00", so the first digit replaces it instead of being
    // added to it.
    type("12.5");
    EXPECT_EQ(QString("12,5"), edit->text());
    EXPECT_DOUBLE_EQ(12.5, edit->Value());
    EXPECT_EQ(0, tapp::beepCount());

    type("x");
    EXPECT_EQ(QString("12,5"), edit->text());
    EXPECT_EQ(1, tapp::beepCount());
}

TEST_F(NumEditWidgetTest, SeparatorBeepsWithoutDecimals)
{
    edit->SetDecimals(0);
    edit->SetValue(7);
    focusEdit();
    // End drops the selection made on entry and puts the caret behind the 7.
    key(Qt::Key_End);
    type(",.");
    EXPECT_EQ(QString("7"), edit->text());
    EXPECT_EQ(2, tapp::beepCount());
}

TEST_F(NumEditWidgetTest, NothingGoesInFrontOfTheMinusSign)
{
    edit->SetDecimals(0);
    edit->SetValue(-5);
    focusEdit();
    // The caret must stand at 0 with nothing selected; right after entry the 7 would replace the
    // selected "-5".
    key(Qt::Key_Home);
    type("7");
    EXPECT_EQ(QString("-5"), edit->text());
    EXPECT_EQ(1, tapp::beepCount());

    // At the same caret position the minus is not refused: it turns the sign, "-5" becomes "5",
    // and the caret stays at 0 without another beep.
    type("-");
    EXPECT_EQ(QString("5"), edit->text());
    EXPECT_EQ(0, edit->cursorPosition());
    EXPECT_EQ(1, tapp::beepCount());
}

TEST_F(NumEditWidgetTest, FullDecimalPartRefusesAtTheEndAndPushesInside)
{
    edit->SetValue(12.34);
    focusEdit();
    key(Qt::Key_End);
    type("5");
    EXPECT_EQ(QString("12,34"), edit->text());
    EXPECT_EQ(1, tapp::beepCount());

    // The caret now stands between 3 and 4. The 9 pushes the 4 out and lands in its place, which
    // gives "12,39" with the caret at the end.
    key(Qt::Key_Left);
    type("9");
    EXPECT_EQ(QString("12,39"), edit->text());

    // Back to position 4, where Backspace takes the 3 before the caret. The part was full, but
    // deleting must neither beep nor push a digit out: "12,9", caret 3.
    key(Qt::Key_Left);
    key(Qt::Key_Backspace);
    EXPECT_EQ(QString("12,9"), edit->text());
    EXPECT_EQ(3, edit->cursorPosition());
    EXPECT_EQ(1, tapp::beepCount());
}

TEST_F(NumEditWidgetTest, ClipboardKeysPassAndNeverPushDigitsOut)
{
    // Known content for the paste below. Copying with nothing selected leaves the clipboard alone,
    // so the 7 is still there after Ctrl+C.
    QApplication::clipboard()->setText("7");
    edit->SetValue(12.34);
    focusEdit();
    key(Qt::Key_End);
    // The caret goes inside the full decimal part, where a typed digit would push the last one
    // out; a clipboard key taken for such a digit would show up as a lost 4.
    key(Qt::Key_Left);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QString("12,34"), edit->text());

    // Pasted text is not filtered: the value reads what it can.
    key(Qt::Key_V, Qt::ControlModifier);
    // The 7 goes in at position 4 and the 4 stays, so the text has three decimals in a field set
    // to two, and Value() reads all of them.
    EXPECT_EQ(QString("12,374"), edit->text());
    EXPECT_DOUBLE_EQ(12.374, edit->Value());
    EXPECT_EQ(0, tapp::beepCount());
}

TEST_F(NumEditWidgetTest, EnterBeepsInsertsNothingAndIsSeenFirst)
{
    edit->SetDecimals(0);
    edit->SetValue(3);
    focusEdit();
    std::vector<int> keysSeen;
    // Starts at -1 so that a handler that did not run cannot pass for one that ran before any
    // beep.
    int beepsWhenSeen = -1;
    // The lambda writes to locals of this test by reference, so the edit must get no key after the
    // test body has ended.
    QObject::connect(edit, &TNumEdit::keyDown, edit, [&](QKeyEvent* e) {
        keysSeen.push_back(e->key());
        beepsWhenSeen = tapp::beepCount();
    });
    key(Qt::Key_Return);
    // One entry exactly: the key is reported once, and the check after it shows that this happened
    // before the beep.
    EXPECT_EQ(std::vector<int>{Qt::Key_Return}, keysSeen);
    EXPECT_EQ(0, beepsWhenSeen);
    EXPECT_EQ(1, tapp::beepCount());
    EXPECT_EQ(QString("3"), edit->text());
    EXPECT_TRUE(edit->hasFocus());

    // A function key carries no character: it is reported like Enter but does not reach the
    // filter's beep.
    key(Qt::Key_F3);
    EXPECT_EQ(Qt::Key_F3, keysSeen.back());
    EXPECT_EQ(1, tapp::beepCount());
}

TEST_F(NumEditWidgetTest, ReadOnlyFieldIgnoresEditsSilently)
{
    edit->SetValue(12.34);
    edit->setReadOnly(true);
    focusEdit();
    key(Qt::Key_Home);
    // In a writable field this mix would change the text or beep; read-only has to stop the
    // characters before the filter.
    type("5-,x");
    key(Qt::Key_Return);
    EXPECT_EQ(QString("12,34"), edit->text());
    EXPECT_EQ(0, tapp::beepCount());
}

TEST_F(NumEditWidgetTest, ComposedInputFollowsTheSameRules)
{
    focusEdit();  // whole text selected
    QInputMethodEvent composed;
    // An input method delivers several characters in one commit, and each passes the filter in
    // turn: 4 replaces the selected text, a is refused with the one beep, and the point becomes
    // the comma.
    composed.setCommitString("4a.");
    QApplication::sendEvent(edit, &composed);
    EXPECT_EQ(QString("4,"), edit->text());
    EXPECT_EQ(1, tapp::beepCount());
}

TEST_F(NumEditWidgetTest, InputStopsWhenTheVisibleWidthIsFull)
{
    edit->setFixedWidth(60);
    edit->SetDecimals(0);
    // Lets pending layout events run, so that the field has its new width before the first digit
    // is measured against it.
    QTest::qWait(0);
    focusEdit();
    const QString typed = "12345678901234567890";
    type(typed);
    const QString text = edit->text();
    // Makes sure the field did fill up; the checks that follow would say little if all twenty
    // digits had fitted.
    ASSERT_LT(text.size(), typed.size());
    EXPECT_TRUE(typed.startsWith(text));
    // One beep for each digit left out. Together with the prefix check this means the digits were
    // refused at the end and none was dropped from the middle.
    EXPECT_EQ(typed.size() - text.size(), tapp::beepCount());
    EXPECT_LT(edit->fontMetrics().horizontalAdvance(text), edit->width());
}

TEST_F(NumEditWidgetTest, EnteringRewritesTheTextFromTheValueAndSelectsAll)
{
    QSignalSpy entered(edit, &TNumEdit::entered);
    QSignalSpy exited(edit, &TNumEdit::exited);
    // Set from outside, the text keeps its point and its single decimal until entry reads it as
    // 1234.5 and writes it anew with two decimals and no grouping.
    edit->setText("1.234,5");
    focusEdit();
    EXPECT_EQ(QString("1234,50"), edit->text());
    // Comparing the selection with the text itself shows that all of it is selected.
    EXPECT_EQ(edit->text(), edit->selectedText());
    EXPECT_EQ(1, entered.count());

    key(Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(1, exited.count());
}

TEST_F(NumEditWidgetTest, LeftClickIntoTheFieldSelectsAllOnlyWhenItEnters)
{
    edit->SetValue(1234.5);
    const QPoint inside(edit->width() / 2, edit->height() / 2);
    // The press brings the focus and the selection; that selection has to outlast the same click,
    // which would otherwise just place the caret.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, inside);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(QString("1234,50"), edit->selectedText());

    // The field has the focus already, so this click only places the caret and clears the
    // selection.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(NumEditWidgetTest, LeavingOutOfRangeKeepsTheFocus)
{
    for (const bool handlerConnected : {false, true}) {
        SCOPED_TRACE(handlerConnected ? "with OnOutOfRange" : "without OnOutOfRange");
        // A local child of the window: its destructor takes it out of the window and the layout,
        // so each pass starts with a fresh field and the window does not delete it again.
        TNumEdit field(&window);
        window.layout()->addWidget(&field);
        field.show();
        field.SetDecimals(0);
        field.SetMinValue(1);
        field.SetMaxValue(10);
        // The setter accepts 11 although the range ends at 10; the range is enforced when the
        // focus leaves.
        field.SetValue(11);
        QSignalSpy entered(&field, &TNumEdit::entered);
        QSignalSpy exited(&field, &TNumEdit::exited);
        std::vector<QObject*> senders;
        if (handlerConnected)
            QObject::connect(&field, &TNumEdit::OnOutOfRange, &field,
                             [&](QObject* sender) { senders.push_back(sender); });
        field.setFocus(Qt::TabFocusReason);
        // After the entry, so that just the beeps of the refused exit are counted.
        tapp::resetBeepCount();

        // The field takes the focus back within this call, so the checks need no event loop in
        // between.
        other->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(field.hasFocus());
        EXPECT_EQ(field.text(), field.selectedText());
        EXPECT_EQ(0, exited.count());
        EXPECT_EQ(1, entered.count()) << "taking the focus back is not a new entry";
        // The signal takes the place of the beep: with a handler connected there is one sender and
        // no beep, without one a single beep.
        EXPECT_EQ(handlerConnected ? 0 : 1, tapp::beepCount());
        EXPECT_EQ(handlerConnected ? std::vector<QObject*>{&field} : std::vector<QObject*>{}, senders);

        // The upper bound belongs to the range, so the same move now goes through and exited is
        // sent for the first time.
        field.SetValue(10);
        other->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(other->hasFocus());
        EXPECT_EQ(1, exited.count());
    }
}

TEST_F(NumEditWidgetTest, RefusedExitLeavesTheTargetFieldUntouched)
{
    // The field the user tried to reach briefly holds the focus while the
    // refusal takes it back; it must neither enter nor exit.
    auto* target = new TNumEdit(&window);
    window.layout()->addWidget(target);
    target->show();
    // This field has no bounds of its own, so any refusal in the test comes from the edit being
    // left.
    target->SetValue(5);
    edit->SetMinValue(1);
    edit->SetMaxValue(10);
    edit->SetValue(20);
    QSignalSpy targetEntered(target, &TNumEdit::entered);
    QSignalSpy targetExited(target, &TNumEdit::exited);
    focusEdit();
    tapp::resetBeepCount();

    // Mouse reason on purpose: a click into another numeric edit would normally count as an entry
    // there and select its text.
    target->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(0, targetEntered.count());
    EXPECT_EQ(0, targetExited.count());
    EXPECT_EQ(1, tapp::beepCount());
}

TEST_F(NumEditWidgetTest, PaintedTextIsTheFormattedValue)
{
    struct Case {
        double value;
        int decimals;
        bool separators;
        QString painted;
        QString edited;  // the text while focused
    };
    const std::vector<Case> cases = {
        {1234567.5, 2, true, "1.234.567,50", "1234567,50"},
        {1234567.5, 2, false, "1234567,50", "1234567,50"},
        {1, 0, true, "1", "1"},
        {-4321, 0, true, "-4.321", "-4321"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.painted.toStdString());
        // From the second pass on the focus is still in the edit; it has to leave so that the
        // values are set and painted as in an unfocused field.
        other->setFocus(Qt::TabFocusReason);
        edit->SetDecimals(c.decimals);
        edit->SetShowSeparator(c.separators);
        edit->SetValue(c.value);
        // Thousands points exist in the painted text alone. text() has none while the field is
        // edited, so the caret moves over digits without grouping.
        EXPECT_EQ(c.painted, edit->PaintedText());
        focusEdit();
        EXPECT_EQ(c.edited, edit->text());
    }
}

TEST_F(NumEditWidgetTest, SettersRewriteTheTextAndSelectAllWhenFocused)
{
    edit->SetValue(12.5);
    EXPECT_EQ(QString("12,50"), edit->text());
    edit->SetDecimals(3);
    EXPECT_EQ(QString("12,500"), edit->text());
    edit->SetDecimals(0);
    // 12.5 is an exact half and goes away from zero; rounding to even would show "12".
    EXPECT_EQ(QString("13"), edit->text());

    // setProperty() returns false for a name the class has not declared as a property, so this
    // also proves that Value is one.
    ASSERT_TRUE(edit->setProperty("Value", 3.0));
    EXPECT_EQ(QString("3"), edit->text());

    focusEdit();
    // Removes the selection made on entry, so what is selected afterwards comes from the setter.
    // The second End does the same for SetAlignment.
    key(Qt::Key_End);
    edit->SetValue(42);
    EXPECT_EQ(QString("42"), edit->selectedText());
    key(Qt::Key_End);
    edit->SetAlignment(Qt::AlignHCenter);
    EXPECT_EQ(QString("42"), edit->selectedText());
    EXPECT_TRUE(edit->alignment() & Qt::AlignHCenter);
}

// ---------------------------------------------------------------------------
// Rendering while unfocused

// Columns holding text pixels, ignoring the frame.
struct Ink {
    // -1 in both columns means that no text pixel was found; callers check for it before using the
    // positions.
    int left = -1;
    int right = -1;
    QColor darkest;
};

// Goes through the image column by column from the left, so the first hit fixes the left edge and
// the last one the right edge.
Ink inkOf(const QImage& image, QColor background)
{
    Ink ink;
    // One above the highest lightness, 255, so the first text pixel is taken whatever its colour.
    int darkest = 256;
    const int border = 4;
    for (int x = border; x < image.width() - border; ++x) {
        for (int y = border; y < image.height() - border; ++y) {
            const QColor c = image.pixelColor(x, y);
            // An exact comparison: the pale edge pixels of smoothed glyphs count as text too, and
            // the columns cover the full width of the glyphs.
            if (c == background)
                continue;
            if (ink.left < 0)
                ink.left = x;
            ink.right = x;
            // Smoothed edges mix text and background colour. With text darker than its background,
            // the darkest pixel is the one that shows the pure text colour.
            if (c.lightness() < darkest) {
                darkest = c.lightness();
                ink.darkest = c;
            }
        }
    }
    return ink;
}

// One fixed format without alpha, so that images compare equal pixel by pixel and colours match
// those of the palette.
QImage render(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

TEST_F(NumEditWidgetTest, DisabledPaintsGreyAndReadOnlyPaintsLikeEnabled)
{
    edit->SetValue(11111.11);
    const QImage enabled = render(edit);
    edit->setReadOnly(true);
    const QImage readOnly = render(edit);
    edit->setReadOnly(false);
    edit->setEnabled(false);
    const QImage disabled = render(edit);

    EXPECT_EQ(enabled, readOnly);
    // Each image is searched against the background of its own palette group; with the wrong one
    // the whole field could count as text.
    const Ink enabledInk = inkOf(enabled, edit->palette().color(QPalette::Active, QPalette::Base));
    const Ink disabledInk = inkOf(disabled, edit->palette().color(QPalette::Disabled, QPalette::Base));
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text), enabledInk.darkest);
    EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Text), disabledInk.darkest);
}

TEST_F(NumEditWidgetTest, UnfocusedTextFollowsTheAlignment)
{
    edit->SetDecimals(0);
    edit->SetValue(7);
    const QColor base = edit->palette().color(QPalette::Active, QPalette::Base);
    for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
        SCOPED_TRACE(int(alignment));
        edit->SetAlignment(alignment);
        const QImage image = render(edit);
        const Ink ink = inkOf(image, base);
        ASSERT_GE(ink.left, 0);
        const int leftGap = ink.left;
        // Columns count from 0, so in an image 200 wide a last text column of 195 leaves a gap of
        // 4.
        const int rightGap = image.width() - 1 - ink.right;
        // Left and right need just the larger gap on the other side. Centred text may be off by
        // two pixels, since glyphs do not fill their advance width evenly.
        if (alignment == Qt::AlignLeft)
            EXPECT_LT(leftGap, rightGap);
        else if (alignment == Qt::AlignRight)
            EXPECT_GT(leftGap, rightGap);
        else
            EXPECT_NEAR(leftGap, rightGap, 2);
    }
}

// A code field as wide as the reporting window's: what it takes by typing it
// also shows whole once the focus leaves, thousands points included, and a
// value put in by the program that is too wide for them still shows whole.
TEST_F(NumEditWidgetTest, AFieldShowsTheWholeOfEveryValueItTakes)
{
    edit->setFixedWidth(70);
    edit->SetDecimals(0);
    edit->SetShowSeparator(true);
    QTest::qWait(0);
    focusEdit();
    type("9999999999999");
    // How many of the thirteen digits fit depends on the font, so the test goes on with the value
    // the field accepted.
    const double typed = edit->Value();
    ASSERT_GT(typed, 0);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(numedit::ValueToDisplayText(typed, 0, true), edit->PaintedText()) << "typed values keep their points";

    const QColor base = edit->palette().color(QPalette::Active, QPalette::Base);
    // The longer values come from the program, which the limit on typing does not hold back. All
    // of them are whole numbers below 2 to the 53rd, so a double holds them exactly and the plain
    // equality below is sound.
    for (const double value : {typed, 9999999999.0, 99999999999999.0}) {
        SCOPED_TRACE(value);
        edit->SetValue(value);
        const QString shown = edit->PaintedText();
        // Reading the shown text back gives the full value only if no digit is missing; whether
        // the points are still in it does not matter here.
        EXPECT_EQ(numedit::TextToValue(shown), value) << shown.toStdString();
        const Ink ink = inkOf(render(edit), base);
        ASSERT_GE(ink.left, 0);
        // Clipped text would end at the frame's inner edge on the left.
        EXPECT_GT(ink.left, 4) << shown.toStdString();
        EXPECT_LT(ink.right, edit->width() - 4);
    }
}

} // namespace
