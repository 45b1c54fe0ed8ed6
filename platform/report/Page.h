#pragma once
#include "platform/report/Component.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace trep {

// One line of text: its frame (the component's rectangle, the clip), where the
// text starts and its baseline, and the characters in the page's text pool.
struct TextRun {
    enum Flags : std::uint8_t { Cut = 1 };
    float x, y, w, h;
    float textX, baseline;
    std::uint32_t offset;
    std::uint16_t length;
    std::uint16_t font;
    Align align;
    std::uint8_t flags;

    QRectF frame() const { return QRectF(x, y, w, h); }
};

struct LineRun {
    float x1, y1, x2, y2;
    float widthMm;
    QRgb color;
};

struct BoxRun {
    float x, y, w, h;
    QRgb fill;    // alpha 0: not filled
    QRgb stroke;  // alpha 0 or penMm 0: not outlined
    float penMm;
};

struct ImageRun {
    float x, y, w, h;
    std::uint32_t image;
};

// An area of the page that stands for something a viewer can open, with the
// value the report attached to it. Nothing is painted for it.
struct LinkArea {
    QRectF rect;
    QVariant target;
};

// One laid-out page as a compact display list, in millimetres from the page's
// top left: text runs, rules, boxes and pictures. Painting reads it; nothing is
// laid out again.
class Page {
public:
    std::vector<TextRun> texts;
    std::vector<LineRun> lines;
    std::vector<BoxRun> boxes;
    std::vector<ImageRun> images;
    // In the order they were laid out, which is top to bottom.
    std::vector<LinkArea> links;

    QStringView text(const TextRun& run) const { return QStringView(m_chars).mid(run.offset, run.length); }
    QString textAt(size_t i) const { return text(texts.at(i)).toString(); }

    // Appends characters to the pool; returns their offset.
    std::uint32_t store(QStringView text);

    // Convenience for tests and searches: index of the first run whose text is
    // exactly `text`, or -1.
    int find(QStringView text) const;
    std::vector<QString> allTexts() const;
    // Index of the link whose area holds the point (millimetres), or -1.
    int linkAt(const QPointF& pointMm) const;

private:
    QString m_chars;
};

} // namespace trep
