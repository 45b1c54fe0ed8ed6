#pragma once
#include <QColor>
#include <QFont>

class QWidget;

// The look the module's windows share: an 11-pixel sans window font, bold navy
// toolbar captions and white toolbar strips.
namespace formstyle {

// Sans font 11 pixels high (Arial metrics where the fonts are installed).
QFont windowFont();
// The toolbar caption font: the window font in bold.
QFont toolButtonFont();
QColor navy();

// Paints the widget's background plainly white.
void makeWhite(QWidget* widget);

} // namespace formstyle
