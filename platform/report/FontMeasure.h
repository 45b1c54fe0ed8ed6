#pragma once
#include "platform/report/Font.h"

#include <QFontMetricsF>
#include <QHash>
#include <QStringView>

#include <vector>

namespace trep {

// Widths and heights of text in millimetres, independent of any screen:
// measured once per font at a large reference size with no hinting, so layout
// gives the same result on every machine and device. A text's width is the
// sum of its characters' advances (kerning is off when painting too).
class FontMeasure {
public:
    explicit FontMeasure(const Font& font);

    double ascentMm() const { return m_ascent; }
    double descentMm() const { return m_descent; }
    double lineSpacingMm() const { return m_lineSpacing; }

    double advance(QChar c);
    double width(QStringView text);
    // Number of leading characters that fit in widthMm; their width in *fitted.
    int fitLength(QStringView text, double widthMm, double* fitted);

private:
    QFontMetricsF m_metrics;
    double m_scale;  // millimetres per reference pixel
    double m_ascent;
    double m_descent;
    double m_lineSpacing;
    std::vector<float> m_latin;  // advances of the first code points, -1 = not yet measured
    QHash<char16_t, double> m_other;
};

} // namespace trep
