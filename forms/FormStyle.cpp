#include "forms/FormStyle.h"

#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace formstyle {

QFont windowFont()
{
    QFont font;
    // The first installed family wins; Liberation Sans has Arial's widths, so
    // captions laid out for 65-pixel buttons still fit.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont toolButtonFont()
{
    QFont font = windowFont();
    font.setBold(true);
    return font;
}

QColor navy() { return QColor(0, 0, 128); }

void makeWhite(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace formstyle
