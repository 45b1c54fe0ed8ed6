/*
 * A masked line edit for dates with a popup calendar. The text is the only place where the date is
 * kept: Date() parses it on each call and SetDate() writes it, and the calendar reads its starting
 * day through the first and returns the choice through the second. The popup is created on first
 * use, so code that touches it must allow for a null pointer until then.
 */
#include "reporting/JanelaCampoData.h"

#include "platform/app/Application.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

namespace {

const QString kFormato = QStringLiteral("dd/MM/yyyy");

QIcon setaParaBaixo()
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const QPointF seta[] = {{2.5, 4.5}, {9.5, 4.5}, {6.0, 8.5}};
    painter.drawPolygon(seta, 3);
    return QIcon(pixmap);
}

} // namespace

TCampoData::TCampoData(QWidget* parent) : QLineEdit(parent)
{
    // Blanks show as '_' while typing; text() drops them, displayText() keeps them.
    setInputMask(QStringLiteral("99/99/9999;_"));
    m_seta = addAction(setaParaBaixo(), QLineEdit::TrailingPosition);
    m_seta->setObjectName(QStringLiteral("AbrirCalendario"));
    connect(m_seta, &QAction::triggered, this, [this] { tapp::guarded(this, [&] { AbrirCalendario(); }); });
}

QDate TCampoData::Date() const
{
    static const QRegularExpression completa(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    // The displayed text keeps the blanks, so "01/0_/2024" fails the pattern instead of closing up
    // into other digits. "31/02/2024" passes the pattern, and QDate then makes it invalid.
    const QRegularExpressionMatch m = completa.match(displayText());
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

void TCampoData::SetDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(kFormato) : QString());
}

void TCampoData::AbrirCalendario()
{
    if (!m_calendario) {
        m_calendario = new QCalendarWidget(this);
        m_calendario->setObjectName(QStringLiteral("Calendario"));
        m_calendario->setWindowFlags(Qt::Popup);
        m_calendario->setGridVisible(true);
        m_calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        const auto escolher = [this](const QDate& date) { tapp::guarded(this, [&] { escolherData(date); }); };
        // A mouse click emits clicked, while Enter or a double click emits activated. Both may
        // arrive for one choice, which only sets the same date twice.
        connect(m_calendario, &QCalendarWidget::clicked, this, escolher);
        connect(m_calendario, &QCalendarWidget::activated, this, escolher);
    }
    m_calendario->setLocale(locale());
    // An empty or half typed field opens the calendar on today, without changing the text.
    m_calendario->setSelectedDate(Date().isValid() ? Date() : QDate::currentDate());
    m_calendario->adjustSize();
    m_calendario->move(mapToGlobal(QPoint(0, height())));
    m_calendario->show();
    m_calendario->setFocus();
}

void TCampoData::escolherData(const QDate& date)
{
    m_calendario->hide();
    SetDate(date);
    setFocus();
}

void TCampoData::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // The calendar drops down as a window of its own, which does not inherit
    // the field's locale: month and day names follow the window's language here.
    if (event->type() == QEvent::LocaleChange && m_calendario)
        m_calendario->setLocale(locale());
}

void TCampoData::keyPressEvent(QKeyEvent* event)
{
    // Down without Alt is left to the line edit.
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4) {
        AbrirCalendario();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
