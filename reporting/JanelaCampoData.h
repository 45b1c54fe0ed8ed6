#pragma once
#include <QDate>
#include <QLineEdit>

class QAction;
class QCalendarWidget;
class QKeyEvent;

// A date typed through the mask "dd/mm/yyyy", with a month calendar that drops
// down from the arrow at its right (or Alt+Down, F4). Unlike a QDateEdit it
// can be left empty or half typed: Date() then answers an invalid date and the
// window decides what that means. The calendar names months and days in the
// field's locale, which it takes from its window.
class TCampoData : public QLineEdit {
    Q_OBJECT
public:
    explicit TCampoData(QWidget* parent = nullptr);

    // The date shown; invalid when the text is empty, incomplete or no
    // calendar date (31/02).
    QDate Date() const;
    // An invalid date empties the field.
    void SetDate(const QDate& date);

    void AbrirCalendario();
    QCalendarWidget* calendario() const { return m_calendario; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void escolherData(const QDate& date);

    QAction* m_seta = nullptr;
    QCalendarWidget* m_calendario = nullptr;
};
