/*
 * Sets up and draws a small fixed-size toolbar button. The constructor stores caption, icon, font
 * and size in the base button, and paintEvent reads them back to draw the frame, picture and text
 * itself. The base painting is not called, so a change of look belongs here.
 */
#include "forms/SpeedButton.h"

#include "forms/FormStyle.h"

#include <QPainter>
#include <qdrawutil.h>

TSpeedButton::TSpeedButton(const QString& name, const QString& caption, const QString& hint, glyphs::Glyph glyph,
                           QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(name);
    setText(caption);
    setToolTip(hint);
    setIcon(glyphs::icon(glyph));
    setIconSize(QSize(kGlyphSize, kGlyphSize));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // Makes Qt repaint when the mouse enters or leaves, as the raised frame in paintEvent depends
    // on underMouse().
    setAttribute(Qt::WA_Hover);
    setFont(formstyle::toolButtonFont());
    setFixedSize(kWidth, kHeight);
}

QSize TSpeedButton::sizeHint() const { return QSize(kWidth, kHeight); }

void TSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool sunken = isDown() || isChecked();
    if (sunken)
        qDrawShadePanel(&p, rect(), palette(), true, 1);
    else if (isEnabled() && underMouse())
        qDrawShadePanel(&p, rect(), palette(), false, 1);

    // Pressed, the picture and caption move one pixel down and right.
    const int shift = sunken ? 1 : 0;
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QPixmap glyph = icon().pixmap(iconSize(), devicePixelRatioF(), mode);
    // Centres the picture: (65 - 12) / 2 gives 26, or 27 when pressed.
    const int glyphLeft = (width() - kGlyphSize) / 2 + shift;
    p.drawPixmap(glyphLeft, 1 + shift, glyph);

    const QRect captionRect(shift, 1 + kGlyphSize + shift, width(), height() - 1 - kGlyphSize);
    p.setFont(font());
    p.setPen(isEnabled() ? formstyle::navy() : palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(captionRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, text());
}
