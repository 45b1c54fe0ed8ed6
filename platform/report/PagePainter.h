#pragma once
#include "platform/report/FontMeasure.h"
#include <QFont>
#include <QPointF>

#include <vector>

class QPainter;

namespace trep {

class Document;
class Page;
struct TextRun;

// Paints pages of a document on any device (screen, printer, PDF) from their
// display lists: fills and pictures first, then rules, then text. Millimetres
// become device pixels through the scale given; fonts are sized for the
// device's own resolution so text keeps its size in points on paper.
class PagePainter {
public:
    // pixelsPerMm: device pixels per millimetre (resolution / 25.4 for paper,
    // zoom for the screen); origin: device position of the page's top left.
    PagePainter(const Document& document, QPainter& painter, double pixelsPerMm, const QPointF& origin = QPointF());

    void paint(int pageIndex);
    void paint(const Page& page);

private:
    double px(double mm) const { return mm * m_scale; }
    QPointF point(double xMm, double yMm) const { return m_origin + QPointF(xMm * m_scale, yMm * m_scale); }
    void addNewFonts();
    void paintBoxes(const Page& page);
    void paintImages(const Page& page);
    void paintLines(const Page& page);
    void paintTexts(const Page& page);
    void drawRun(const TextRun& run, const QString& text);

    const Document& m_document;
    QPainter& m_painter;
    double m_scale;
    QPointF m_origin;
    double m_fontFactor = 1;
    std::vector<QFont> m_fonts;
    std::vector<FontMeasure> m_measures;  // the layout's widths, per font
};

} // namespace trep
