#pragma once
#include "forms/NumEditRules.h"

#include <QLineEdit>

class QKeyEvent;

// Single-line edit for numbers. While focused it shows the plain number and
// filters each typed character through the numedit rules; without the focus it
// paints the value formatted and aligned. The value lives only in the text and
// is read back from it on every request.
//
// Read-only fields take no part in the rules: keys go to QLineEdit unchanged,
// so a read-only field can be navigated and copied but never rewritten.
class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(int Decimals READ Decimals WRITE SetDecimals)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)
    Q_PROPERTY(double Value READ Value WRITE SetValue)

public:
    explicit TNumEdit(QWidget* parent = nullptr);

    // Left, right (the default) or centre; other flags are dropped.
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);

    // 0..255 decimal digits; the text is rewritten for the new count.
    int Decimals() const { return m_decimals; }
    void SetDecimals(int decimals);

    // Both 0 means no range check on leaving.
    double MaxValue() const { return m_maxValue; }
    void SetMaxValue(double value) { m_maxValue = value; }
    double MinValue() const { return m_minValue; }
    void SetMinValue(double value) { m_minValue = value; }

    bool ShowSeparator() const { return m_showSeparator; }
    void SetShowSeparator(bool show);

    double Value() const;
    void SetValue(double value);
    // The whole part of the value with every digit, for codes longer than a
    // double holds (product codes have up to 20 digits): "0" when empty.
    QString IntegerText() const;
    // Sets the value from its digits (a leading "-", the process's decimal
    // separator), keeping every digit, as SetValue otherwise does.
    void SetValueText(const QString& number);

    // What the control paints while it has no focus: the formatted value, or
    // the value without thousands separators when they would not fit.
    QString PaintedText() const;

signals:
    // The value failed the range check on leaving; without a receiver the
    // control beeps instead.
    void OnOutOfRange(QObject* sender);
    // The focus came in from another control (not on a return to the window).
    void entered();
    // The focus left to another control with the value accepted.
    void exited();
    // Every key press, before the control filters it; receivers only look.
    void keyDown(QKeyEvent* event);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    numedit::EditState editState() const;
    void applyEditState(const numedit::EditState& state);
    // Runs one character through the rules and types what survives; `event`
    // is the key press behind it, if any, for the edit commands QLineEdit performs.
    void filterAndType(QChar key, QKeyEvent* event);
    bool fitsVisibleWidth(const QString& text) const;
    // The font that paints text whole in the text rectangle.
    QFont paintedFont(const QString& text) const;
    QRect textRect() const;
    void rewriteFromValue(double value);
    void rewriteFromText(const QString& number);
    void reportOutOfRange();

    Qt::Alignment m_alignment = Qt::AlignRight;
    int m_decimals = 2;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_showSeparator = true;

    // True from an accepted entry to an accepted exit: a return to the window
    // or taking the focus back after a refused exit is not a new entry.
    bool m_entered = false;
    bool m_takingFocusBack = false;
    bool m_selectAllOnClick = false;
};
