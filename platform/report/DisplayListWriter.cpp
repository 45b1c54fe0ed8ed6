/*
 * Measures text, settles where it starts and ends, and appends runs, lines, boxes, pictures and
 * links to pages of the shared Document. A font index from fontIndex() selects the measure that
 * place() uses, for immediate and deferred text alike. Texts holding the page count go in as
 * unfilled runs and are completed by resolvePageCounts(). That call has to come once the last page
 * exists and while the pages concerned are still held, since Document::page() throws for a
 * released page.
 */
#include "platform/report/DisplayListWriter.h"

#include "platform/report/Document.h"

#include <limits>

namespace trep {

DisplayListWriter::DisplayListWriter(Document& document, TextMeasurer& measurer)
    : m_document(document)
    , m_measurer(measurer)
{
}

int DisplayListWriter::fontIndex(const Font& font)
{
    return m_document.fontIndex(font);
}

// The index must come from this document's font list, as at() throws on one past its end.
FontMeasure& DisplayListWriter::measure(int fontIndex)
{
    return m_measurer.forFont(fontIndex, m_document.fonts().at(static_cast<size_t>(fontIndex)));
}

// Fills in the run's start, baseline, stored text and flags; the caller must have set x, y, w and
// align before. With w 20 and a text 12 wide, right alignment starts at x + 8 and centre at x + 4.
void DisplayListWriter::place(TextRun& run, QStringView text, double ascent, FontMeasure& measure, bool cutAtEdge,
                              int page)
{
    double width = measure.width(text);
    // The run keeps its length in 16 bits, so text that is not cut at the edge stops at 65535
    // characters.
    QStringView shown = text.left(std::numeric_limits<std::uint16_t>::max());
    bool cut = false;
    // The small margin keeps rounding noise from cutting a text that just fits.
    if (cutAtEdge && width > run.w + 1e-6) {
        const int n = measure.fitLength(text, run.w, &width);
        shown = text.left(n);
        cut = true;
    }
    // Cut text starts at the left edge whatever its alignment, so its beginning stays visible.
    double x = run.x;
    if (!cut && run.align == Align::Right)
        x = run.x + run.w - width;
    else if (!cut && run.align == Align::Center)
        x = run.x + (run.w - width) / 2;
    run.textX = static_cast<float>(x);
    run.baseline = static_cast<float>(run.y + ascent);
    run.offset = m_document.page(page).store(shown);
    run.length = static_cast<std::uint16_t>(shown.size());
    run.flags = cut ? TextRun::Cut : 0;
}

void DisplayListWriter::text(int page, const QRectF& frame, QStringView text, int fontIndex, Align align,
                             bool cutAtEdge)
{
    if (text.isEmpty())
        return;
    FontMeasure& m = measure(fontIndex);
    TextRun run{};
    run.x = static_cast<float>(frame.x());
    run.y = static_cast<float>(frame.y());
    run.w = static_cast<float>(frame.width());
    run.h = static_cast<float>(frame.height());
    run.font = static_cast<std::uint16_t>(fontIndex);
    run.align = align;
    place(run, text, m.ascentMm(), m, cutAtEdge, page);
    m_document.page(page).texts.push_back(run);
}

void DisplayListWriter::pageCountText(int page, const QRectF& frame, const SystemVariable& variable, int fontIndex)
{
    // The run is added now to keep its place among the page's texts; its baseline, offset and
    // length stay zero until resolvePageCounts().
    TextRun run{};
    run.x = static_cast<float>(frame.x());
    run.y = static_cast<float>(frame.y());
    run.w = static_cast<float>(frame.width());
    run.h = static_cast<float>(frame.height());
    run.font = static_cast<std::uint16_t>(fontIndex);
    run.align = variable.alignment();
    Page& p = m_document.page(page);
    p.texts.push_back(run);
    // An index stays right while further runs are appended to the page.
    m_deferred.push_back({page, p.texts.size() - 1, variable.value(), variable.pageNofMFormat()});
}

void DisplayListWriter::resolvePageCounts()
{
    const int count = m_document.pageCount();
    for (const Deferred& d : m_deferred) {
        // Page indexes start at zero, hence the + 1: the pattern "%1/%2" on page index 2 of 7
        // gives "3/7". The pattern is copied because replace() edits in place.
        const QString text = d.value == SystemValue::PageCount
            ? QString::number(count)
            : QString(d.pattern)
                  .replace(QLatin1String("%1"), QString::number(d.page + 1))
                  .replace(QLatin1String("%2"), QString::number(count));
        TextRun& run = m_document.page(d.page).texts[d.run];
        FontMeasure& m = measure(run.font);
        place(run, text, m.ascentMm(), m, true, d.page);
    }
    // Emptying the list lets a second call do nothing.
    m_deferred.clear();
}

void DisplayListWriter::line(int page, const QPointF& from, const QPointF& to, double widthMm, const QColor& color)
{
    m_document.page(page).lines.push_back({static_cast<float>(from.x()), static_cast<float>(from.y()),
                                           static_cast<float>(to.x()), static_cast<float>(to.y()),
                                           static_cast<float>(widthMm), color.rgba()});
}

void DisplayListWriter::box(int page, const QRectF& rect, const QColor& fill, const QColor& stroke, double penMm)
{
    m_document.page(page).boxes.push_back({static_cast<float>(rect.x()), static_cast<float>(rect.y()),
                                           static_cast<float>(rect.width()), static_cast<float>(rect.height()),
                                           fill.rgba(), stroke.rgba(), static_cast<float>(penMm)});
}

void DisplayListWriter::image(int page, const QRectF& rect, const QImage& picture)
{
    if (picture.isNull())
        return;
    m_document.page(page).images.push_back({static_cast<float>(rect.x()), static_cast<float>(rect.y()),
                                            static_cast<float>(rect.width()), static_cast<float>(rect.height()),
                                            m_document.imageIndex(picture)});
}

void DisplayListWriter::link(int page, const QRectF& rect, const QVariant& target)
{
    if (target.isNull() || rect.isEmpty())
        return;
    m_document.page(page).links.push_back({rect, target});
}

} // namespace trep
