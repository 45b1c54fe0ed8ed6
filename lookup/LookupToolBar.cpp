/*
 * Builds a white strip of flat buttons and draws the line that closes it at the bottom. The
 * constructor lays out a row that holds just a stretch, and addButton puts each button in front of
 * that stretch, so the buttons gather at the left in call order. Button styling sits in a free
 * function that takes any parent, so a button outside the bar can look the same.
 */
#include "lookup/LookupToolBar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

LookupToolBar::LookupToolBar(const QString& objectName, int height, QWidget* parent) : QFrame(parent)
{
    setObjectName(objectName);
    setFixedHeight(height);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    m_layout = new QHBoxLayout(this);
    // The larger bottom margin keeps the buttons clear of the two pixel rows that paintEvent
    // draws.
    m_layout->setContentsMargins(4, 3, 4, 5);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
}

QToolButton* LookupToolBar::addButton(const QString& objectName, const QString& caption)
{
    QToolButton* button = createSpeedButton(this, objectName, caption);
    button->setMinimumSize(75, 27);
    // The stretch counts as an item, so count() - 1 is its own index: the first button goes in at
    // 0, the second at 1.
    m_layout->insertWidget(m_layout->count() - 1, button);
    return button;
}

void LookupToolBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    // At a height of 40 the grey line takes row 38 and the white one row 39, the last.
    const int y = height() - 2;
    p.setPen(QColor(160, 160, 160));
    p.drawLine(0, y, width(), y);
    p.setPen(Qt::white);
    p.drawLine(0, y + 1, width(), y + 1);
}

QToolButton* createSpeedButton(QWidget* parent, const QString& objectName, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { color: navy; font-weight: bold; border: 1px solid transparent; border-radius: 3px;"
        " padding: 2px 4px; background: transparent; }"
        "QToolButton:hover { border-color: #9db3d6; background: #f4f7fc; }"
        "QToolButton:pressed { background: #dde6f4; }"
        "QToolButton:disabled { color: #9a9a9a; }"));
    return button;
}

QIcon searchGlyph()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.setBrush(QColor(220, 232, 250));
    p.drawEllipse(QRectF(2, 2, 8.5, 8.5));
    p.setPen(QPen(QColor(90, 60, 20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
    return QIcon(pixmap);
}
