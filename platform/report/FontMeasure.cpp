/*
 * Measures text at a fixed reference size of 1000 pixels and scales the results to millimetres.
 * Advances are measured on first use and cached, in an array for low code units and a hash for the
 * rest; width and fitLength both sum them, so they agree with each other.
 */
#include "platform/report/FontMeasure.h"

namespace trep {

namespace {

constexpr int kReferencePixels = 1000;
constexpr int kLatinRange = 0x250;

QFont referenceFont(const Font& font)
{
    QFont f = font.toQFont();
    f.setPixelSize(kReferencePixels);
    return f;
}

} // namespace

// The metrics and the scale must be declared before the heights, which are computed from them. At
// 8 pt the scale is 8 * 25.4 / 72 / 1000, about 0.00282 mm per reference pixel.
FontMeasure::FontMeasure(const Font& font)
    : m_metrics(referenceFont(font))
    , m_scale(font.pointSize * 25.4 / 72.0 / kReferencePixels)
    , m_ascent(m_metrics.ascent() * m_scale)
    , m_descent(m_metrics.descent() * m_scale)
    , m_lineSpacing(m_metrics.lineSpacing() * m_scale)
    , m_latin(kLatinRange, -1.0f)
{
}

double FontMeasure::advance(QChar c)
{
    const char16_t u = c.unicode();
    if (u < kLatinRange) {
        float& slot = m_latin[u];
        if (slot < 0)
            slot = static_cast<float>(m_metrics.horizontalAdvance(c) * m_scale);
        return slot;
    }
    auto it = m_other.find(u);
    if (it == m_other.end())
        it = m_other.insert(u, m_metrics.horizontalAdvance(QString(c)) * m_scale);
    return *it;
}

double FontMeasure::width(QStringView text)
{
    double w = 0;
    for (QChar c : text)
        w += advance(c);
    return w;
}

int FontMeasure::fitLength(QStringView text, double widthMm, double* fitted)
{
    double w = 0;
    int n = 0;
    for (QChar c : text) {
        const double next = w + advance(c);
        // The tolerance keeps rounding in the sum from pushing out a character that fits exactly.
        if (next > widthMm + 1e-6)
            break;
        w = next;
        ++n;
    }
    if (fitted)
        *fitted = w;
    return n;
}

} // namespace trep
