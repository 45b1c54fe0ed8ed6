/*
 * Builds Font values by copying: each styling call returns a changed copy and leaves its source
 * untouched, so calls chain, and toQFont turns the result into a Qt font. The colour stays behind,
 * as a QFont has none.
 */
#include "platform/report/Font.h"

namespace trep {

Font Font::of(const QString& family, double pointSize)
{
    Font f;
    f.family = family;
    f.pointSize = pointSize;
    return f;
}

Font Font::bold(bool on) const
{
    Font f = *this;
    f.isBold = on;
    return f;
}

Font Font::italic(bool on) const
{
    Font f = *this;
    f.isItalic = on;
    return f;
}

Font Font::colored(const QColor& c) const
{
    Font f = *this;
    f.color = c;
    return f;
}

Font Font::sized(double points) const
{
    Font f = *this;
    f.pointSize = points;
    return f;
}

QFont Font::toQFont(double pointSizeOverride) const
{
    QFont f(family);
    // Zero or a negative override, such as the default -1, falls back to the font's own size.
    f.setPointSizeF(pointSizeOverride > 0 ? pointSizeOverride : pointSize);
    f.setBold(isBold);
    f.setItalic(isItalic);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

} // namespace trep
