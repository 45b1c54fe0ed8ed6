#pragma once
#include "platform/report/Component.h"
#include "platform/report/SystemVariable.h"
#include "platform/report/TextMeasurer.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QStringView>
#include <QVariant>

#include <vector>

namespace trep {

class Document;
struct TextRun;

// Turns placed components into display-list entries of a page: measures text,
// cuts it at the frame's edge and resolves its alignment once, so painting only
// draws. Page-count texts wait until the page count is known.
class DisplayListWriter {
public:
    DisplayListWriter(Document& document, TextMeasurer& measurer);

    int fontIndex(const Font& font);
    FontMeasure& measure(int fontIndex);

    void text(int page, const QRectF& frame, QStringView text, int fontIndex, Align align, bool cutAtEdge = true);
    void pageCountText(int page, const QRectF& frame, const SystemVariable& variable, int fontIndex);
    void line(int page, const QPointF& from, const QPointF& to, double widthMm, const QColor& color);
    void box(int page, const QRectF& rect, const QColor& fill, const QColor& stroke, double penMm);
    void image(int page, const QRectF& rect, const QImage& picture);
    void link(int page, const QRectF& rect, const QVariant& target);

    // Fills in the texts that show the page count.
    void resolvePageCounts();

private:
    struct Deferred {
        int page;
        size_t run;
        SystemValue value;
        QString pattern;
    };

    void place(TextRun& run, QStringView text, double ascent, FontMeasure& measure, bool cutAtEdge, int page);

    Document& m_document;
    TextMeasurer& m_measurer;
    std::vector<Deferred> m_deferred;
};

} // namespace trep
