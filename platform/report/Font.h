#pragma once
#include <QColor>
#include <QFont>
#include <QString>

namespace trep {

// A font as a report component asks for it: family, size in points, style and
// colour. "Arial" and "Verdana" are resolved by fontconfig's substitutes.
struct Font {
    QString family = QStringLiteral("Arial");
    double pointSize = 8.0;
    bool isBold = false;
    bool isItalic = false;
    QColor color = Qt::black;

    static Font of(const QString& family, double pointSize);
    static Font arial(double pointSize) { return of(QStringLiteral("Arial"), pointSize); }
    static Font verdana(double pointSize) { return of(QStringLiteral("Verdana"), pointSize); }

    Font bold(bool on = true) const;
    Font italic(bool on = true) const;
    Font colored(const QColor& c) const;
    Font sized(double points) const;

    // The Qt font at the given point size; kerning is off so that a text's width
    // is the sum of its characters' advances, the same on screen and paper.
    QFont toQFont(double pointSizeOverride = -1) const;

    friend bool operator==(const Font& a, const Font& b)
    {
        return a.pointSize == b.pointSize && a.isBold == b.isBold && a.isItalic == b.isItalic && a.color == b.color
            && a.family == b.family;
    }
    friend bool operator!=(const Font& a, const Font& b) { return !(a == b); }
};

} // namespace trep
