/*
 * Turns a band's components into drawing calls, at positions tracked by the shared PageCursor.
 * print() runs the handler, breaks the page if needed and places the band; placeFixed() puts it at
 * a given height. Bands without flows keep their designed height, while placeContainer() lets
 * memos, regions and sub-reports grow and shifts what lies below them. Regions go through
 * placeContainer() again and sub-reports get a BodyRun of their own, so layouts nest. The measure
 * and lead methods foresee the space needed without drawing. Stretching lines, shapes and links
 * come last, once the band's end is known.
 */
#include "platform/report/BandLayout.h"

#include "platform/report/Band.h"
#include "platform/report/BodyRun.h"
#include "platform/report/LayoutContext.h"
#include "platform/report/Region.h"
#include "platform/report/SubReport.h"
#include "platform/report/TextWrapper.h"

#include <algorithm>

namespace trep {

namespace {

// Tolerance in millimetres, so that rounding in summed heights does not decide a comparison.
constexpr double kEps = 1e-6;

// A pen of 0.5 points is 0.5 * 25.4 / 72, about 0.18 mm.
double pointsToMm(double points)
{
    return points * 25.4 / 72.0;
}

bool isZero(const QVariant& v)
{
    // A null would convert to a number as well, but an empty value is not a zero.
    if (v.isNull())
        return false;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d == 0;
}

// Largest size that keeps the picture's proportions, set at the frame's top left corner: a 200 x
// 50 picture in a 40 x 20 frame becomes 40 x 10. An empty size has no proportions to keep and gets
// the whole frame.
QRectF fitted(const QRectF& frame, const QSize& picture)
{
    if (picture.isEmpty())
        return frame;
    const QSizeF size = QSizeF(picture).scaled(frame.size(), Qt::KeepAspectRatio);
    return QRectF(frame.topLeft(), size);
}

} // namespace

BandLayout::BandLayout(LayoutContext& context)
    : m_ctx(context)
{
}

void BandLayout::print(const Band& band, BodyRun& run, double x0, bool runHandler)
{
    // Comes before anything else, because the handler may hide the band, change its texts or set
    // its link, and with them the measured height.
    if (runHandler)
        band.runBeforePrint(run.row());
    if (!band.isVisible())
        return;
    PageCursor& cursor = m_ctx.cursor;
    if (!band.hasFlows()) {
        // Nothing in this band can split, so it moves to a new page as a whole. When no break is
        // possible it is printed where the cursor stands.
        const double h = band.height();
        if (!cursor.fits(h) && cursor.canBreak())
            cursor.newPage();
        placeStaticBand(band, run, x0, cursor.y(), h);
        cursor.advance(h);
        return;
    }
    const double h = measure(band, run);
    // A growing band moves on only if a fresh page can hold all of it. With 80 mm left and 250 mm
    // on a full page, a 120 mm band moves, but a 300 mm band starts here and breaks inside its
    // flows.
    if (!cursor.fits(h) && h <= cursor.fullHeight() + kEps && cursor.canBreak())
        cursor.newPage();
    // The starting point is kept because placing the contents can carry the cursor over several
    // pages.
    const int firstPage = cursor.page();
    const double firstY = cursor.y();
    const double end = placeContainer(band, band.height(), run, x0, firstY, true);
    cursor.setY(end);
    placeStretchers(band, x0, firstPage, firstY, cursor.page(), end);
    placeLink(band, x0, firstPage, firstY, cursor.page(), end);
}

// Neither runs the before-print handler nor looks at the band's visibility; both are left to the
// caller. Returns the y at which the band ends.
double BandLayout::placeFixed(const Band& band, BodyRun& run, double x0, double y)
{
    PageCursor& cursor = m_ctx.cursor;
    PageCursor::Suspend noBreaks(cursor);
    if (!band.hasFlows()) {
        placeStaticBand(band, run, x0, y, band.height());
        return y + band.height();
    }
    // Flows take their position from the cursor, so it is moved to y for the time being and put
    // back at the end.
    const double saved = cursor.y();
    cursor.setY(y);
    const double end = placeContainer(band, band.height(), run, x0, y, true);
    // The current page serves as both first and last page, which holds because breaks are
    // suspended throughout this method.
    placeStretchers(band, x0, cursor.page(), y, cursor.page(), end);
    placeLink(band, x0, cursor.page(), y, cursor.page(), end);
    cursor.setY(saved);
    return end;
}

// Does not run the handler, so the height is that of the band's present state.
double BandLayout::measure(const Band& band, BodyRun& run)
{
    if (!band.isVisible())
        return 0;
    if (!band.hasFlows())
        return band.height();
    return measureContainer(band, band.height(), run);
}

// The height that must be free for the band to begin: up to the first piece of its first flow, or
// the whole band if it cannot split.
double BandLayout::lead(const Band& band, BodyRun& run)
{
    if (!band.isVisible())
        return 0;
    if (!band.hasFlows())
        return band.height();
    return leadOfContainer(band, band.height(), run);
}

std::vector<const Component*> BandLayout::byTop(const Container& container)
{
    std::vector<const Component*> out;
    out.reserve(container.components().size());
    for (const auto& c : container.components())
        out.push_back(c.get());
    // The sort is stable, so components at the same top keep the container's order. The layout
    // walk depends on going downwards, as each flow shifts what comes after it.
    std::stable_sort(out.begin(), out.end(),
                     [](const Component* a, const Component* b) { return a->top() < b->top() - kEps; });
    return out;
}

// Finds the latest flow whose designed span contains this top. For a flow from 10 to 20, a
// component at 15 stands beside it and one at 20 is below it. The pointer leads into the vector
// and is invalid after the next push_back.
const BandLayout::FlowMark* BandLayout::besideFlow(const std::vector<FlowMark>& flows, double top)
{
    for (auto it = flows.rbegin(); it != flows.rend(); ++it)
        if (top >= it->top - kEps && top < it->bottom - kEps)
            return &*it;
    return nullptr;
}

bool BandLayout::stretchesWithBand(const Component& c)
{
    if (c.kind() == Component::Kind::Line)
        return static_cast<const Line&>(c).stretchWithBand();
    if (c.kind() == Component::Kind::Shape)
        return static_cast<const Shape&>(c).stretchWithBand();
    return false;
}

double BandLayout::minimumFlowHeight(const Component& c)
{
    // A sub-report without rows takes no space; memos and regions keep at least their designed
    // height.
    return c.kind() == Component::Kind::SubReport ? 0.0 : c.height();
}

// Walks the components downwards, holding the shift between design and page coordinates in offset.
// Returns the y of the container's end on the page the cursor is on by then.
double BandLayout::placeContainer(const Container& container, double designHeight, BodyRun& run, double x0,
                                  double top, bool skipBandStretchers)
{
    PageCursor& cursor = m_ctx.cursor;
    std::vector<FlowMark> flows;
    int page = cursor.page();
    double offset = top;  // page y = design y + offset, on `page`
    double bottom = top;  // lowest content placed on `page`
    for (const Component* c : byTop(container)) {
        // Left to placeStretchers(), as their length is unknown until the band has ended.
        if (skipBandStretchers && stretchesWithBand(*c))
            continue;
        const FlowMark* beside = besideFlow(flows, c->top());
        // A memo beside an earlier flow is printed whole next to it and does not push others down.
        const bool flow = c->isFlow() && !(beside && c->kind() == Component::Kind::Memo);
        if (flow) {
            if (!c->isVisible()) {
                // The mark keeps the offset from before the shift, so components beside the hidden
                // flow stay in place, while those below move up by its height.
                flows.push_back({c->top(), c->bottom(), page, offset});
                offset -= c->height();
                continue;
            }
            double start = offset + c->top();
            cursor.setY(start);
            // The flow needs room for its first piece only. Breaking here avoids leaving the start
            // of the flow past the page's limit.
            if (!cursor.fits(flowLead(*c, run)) && cursor.canBreak()) {
                cursor.newPage();
                page = cursor.page();
                start = cursor.y();
                // Chosen so that this flow's designed top falls on the new page's starting y;
                // whatever follows keeps its distance to it.
                offset = start - c->top();
                bottom = start;
            }
            // Recorded after a possible break, so neighbours land on the page where the flow
            // really starts.
            flows.push_back({c->top(), c->bottom(), page, offset});
            runFlow(*c, run, x0 + c->left());
            double end = cursor.y();
            if (cursor.page() != page) {
                // The flow ran over to a later page. What was placed on earlier pages no longer
                // counts for the bottom, and the designed minimum height is not applied to the
                // remainder.
                page = cursor.page();
                bottom = cursor.contentTop();
            } else {
                end = std::max(end, start + minimumFlowHeight(*c));
            }
            // With offset 100, a memo designed from 5 to 9 starts at 105. If its text ends at 115,
            // the offset becomes 106, and a component designed at 12 prints at 118 instead of 112.
            offset = end - c->bottom();
            bottom = std::max(bottom, end);
            continue;
        }
        if (!c->isVisible())
            continue;
        // A neighbour goes to the page and offset where its flow began, even if that flow has
        // since moved on to another page.
        int onPage = beside ? beside->page : page;
        double y = (beside ? beside->offset : offset) + c->top();
        const double h = c->kind() == Component::Kind::Memo && static_cast<const Memo&>(*c).stretch()
            ? std::max(c->height(), memoLines(static_cast<const Memo&>(*c), run).size()
                                         * memoLineHeight(static_cast<const Memo&>(*c), run))
            : c->height();
        // A component beside a flow is tied to that flow's page and never causes a break. Others
        // move to the next page and take the offset with them.
        if (!beside && y + h > cursor.limit() + kEps && cursor.canBreakAt(y)) {
            cursor.newPage();
            page = onPage = cursor.page();
            y = cursor.y();
            offset = y - c->top();
            bottom = y;
        }
        placeStatic(*c, run, onPage, x0 + c->left(), y);
        // A component on an earlier page says nothing about the lowest point of the current one.
        if (onPage == page)
            bottom = std::max(bottom, y + h);
    }
    // The designed space under the last component is kept, shifted by whatever the flows grew or
    // shrank. Contents that reach lower extend the container.
    return std::max(offset + designHeight, bottom);
}

// The same walk as placeContainer(), starting from 0 and without pages. The two must keep the same
// rules for offsets, neighbours and hidden flows, or print() would decide on a break with a height
// that differs from the printed one.
double BandLayout::measureContainer(const Container& container, double designHeight, BodyRun& run)
{
    std::vector<FlowMark> flows;
    double offset = 0;
    double bottom = 0;
    for (const Component* c : byTop(container)) {
        const FlowMark* beside = besideFlow(flows, c->top());
        const bool flow = c->isFlow() && !(beside && c->kind() == Component::Kind::Memo);
        if (flow) {
            flows.push_back({c->top(), c->bottom(), 0, offset});
            if (!c->isVisible()) {
                offset -= c->height();
                continue;
            }
            const double start = offset + c->top();
            // The content height alone may be less than the design, so the same minimum applies as
            // when placing.
            const double end = start + std::max(flowHeight(*c, run), minimumFlowHeight(*c));
            offset = end - c->bottom();
            bottom = std::max(bottom, end);
            continue;
        }
        if (!c->isVisible())
            continue;
        double h = c->height();
        if (c->kind() == Component::Kind::Memo && static_cast<const Memo&>(*c).stretch())
            h = std::max(h, flowHeight(*c, run));
        bottom = std::max(bottom, (beside ? beside->offset : offset) + c->top() + h);
    }
    return std::max(offset + designHeight, bottom);
}

// Space needed before the container can first be split. A flow at 6 with a line of 4 gives 10, but
// a label that starts above the flow and reaches down to 12 raises it to 12.
double BandLayout::leadOfContainer(const Container& container, double designHeight, BodyRun& run)
{
    const std::vector<const Component*> sorted = byTop(container);
    const auto first = std::find_if(sorted.begin(), sorted.end(),
                                    [](const Component* c) { return c->isFlow() && c->isVisible(); });
    // Without a visible flow there is no place to split, so the full height is needed.
    if (first == sorted.end())
        return measureContainer(container, designHeight, run);
    const Component& flow = **first;
    double lead = flow.top() + flowLead(flow, run);
    for (const Component* c : sorted)
        if (c->isVisible() && !c->isFlow() && c->top() < flow.top())
            lead = std::max(lead, c->bottom());
    return lead;
}

double BandLayout::flowHeight(const Component& c, BodyRun& run)
{
    switch (c.kind()) {
    case Component::Kind::Memo: {
        const auto& memo = static_cast<const Memo&>(c);
        return memoLines(memo, run).size() * memoLineHeight(memo, run);
    }
    case Component::Kind::Region:
        return measureContainer(static_cast<const Region&>(c), c.height(), run);
    case Component::Kind::SubReport: {
        // This run serves the measuring alone; runFlow() builds another one to print.
        BodyRun sub(m_ctx, static_cast<const SubReport&>(c).body(), 0);
        return sub.measure();
    }
    default:
        return c.height();
    }
}

double BandLayout::flowLead(const Component& c, BodyRun& run)
{
    switch (c.kind()) {
    case Component::Kind::Memo: {
        const auto& memo = static_cast<const Memo&>(c);
        // A memo without lines needs no room. Otherwise one line is enough, as placeMemoLines()
        // can break between lines.
        return memoLines(memo, run).isEmpty() ? 0.0 : memoLineHeight(memo, run);
    }
    case Component::Kind::Region:
        return leadOfContainer(static_cast<const Region&>(c), c.height(), run);
    case Component::Kind::SubReport: {
        BodyRun sub(m_ctx, static_cast<const SubReport&>(c).body(), 0);
        return sub.lead();
    }
    default:
        return c.height();
    }
}

// Starts at the y the caller has set in the cursor and must leave the cursor at the flow's end,
// because placeContainer() reads the end from there.
void BandLayout::runFlow(const Component& c, BodyRun& run, double x)
{
    PageCursor& cursor = m_ctx.cursor;
    switch (c.kind()) {
    case Component::Kind::Memo:
        placeMemoLines(static_cast<const Memo&>(c), run, x);
        break;
    case Component::Kind::Region: {
        // Stretchers are not skipped inside a region: placeStretchers() handles the band's own
        // components only, so these are drawn here at their designed size.
        const double end = placeContainer(static_cast<const Region&>(c), c.height(), run, x, cursor.y(), false);
        cursor.setY(end);
        break;
    }
    case Component::Kind::SubReport: {
        BodyRun sub(m_ctx, static_cast<const SubReport&>(c).body(), x);
        sub.run();
        break;
    }
    default:
        break;
    }
}

// Wraps the memo's own text, or the current row's value when it has a field. Measuring and
// printing both come through here and so agree on the number of lines.
QStringList BandLayout::memoLines(const Memo& memo, BodyRun& run)
{
    BodyRun::Binding& b = run.bind(memo, memo.field(), QString(), memo.font());
    const QString text = memo.field().isEmpty() ? memo.text()
                                                : DisplayMask::defaultText(run.value(b.column), m_ctx.format);
    return TextWrapper::wrap(text, memo.width(), m_ctx.writer.measure(b.fontIndex));
}

double BandLayout::memoLineHeight(const Memo& memo, BodyRun& run)
{
    const BodyRun::Binding& b = run.bind(memo, memo.field(), QString(), memo.font());
    return m_ctx.writer.measure(b.fontIndex).lineSpacingMm();
}

void BandLayout::placeMemoLines(const Memo& memo, BodyRun& run, double x)
{
    PageCursor& cursor = m_ctx.cursor;
    const QStringList lines = memoLines(memo, run);
    const double lineHeight = memoLineHeight(memo, run);
    const int font = run.bind(memo, memo.field(), QString(), memo.font()).fontIndex;
    for (const QString& line : lines) {
        // Checked for each line, so a long text goes on across as many pages as it needs. If no
        // break is possible, the lines continue downwards on the same page.
        if (!cursor.fits(lineHeight) && cursor.canBreak())
            cursor.newPage();
        m_ctx.writer.text(cursor.page(), QRectF(x, cursor.y(), memo.width(), lineHeight), line, font,
                          memo.alignment());
        cursor.advance(lineHeight);
    }
}

void BandLayout::placeStaticBand(const Band& band, BodyRun& run, double x0, double y, double height)
{
    const int page = m_ctx.cursor.page();
    for (const auto& c : band.components()) {
        if (!c->isVisible())
            continue;
        // The band lies on a single page, so this part is both the first and the last one of the
        // stretcher.
        if (stretchesWithBand(*c))
            placeStretcher(*c, page, QRectF(x0 + c->left(), y, c->width(), height), true, true);
        else
            placeStatic(*c, run, page, x0 + c->left(), y + c->top());
    }
    placeLink(band, x0, page, y, page, y + height);
}

// The link covers the band's printed height on each page it took, across the
// width of its visible components, so a table row is one area without gaps
// between its cells or between it and the next row.
void BandLayout::placeLink(const Band& band, double x0, int firstPage, double firstY, int lastPage, double lastY)
{
    if (band.link().isNull())
        return;
    double left = 0;
    double right = 0;
    bool any = false;
    for (const auto& c : band.components()) {
        if (!c->isVisible())
            continue;
        // The first visible component sets both edges; starting from the zeros above would stretch
        // the area to the band's left edge.
        left = any ? std::min(left, c->left()) : c->left();
        right = any ? std::max(right, c->left() + c->width()) : c->left() + c->width();
        any = true;
    }
    if (!any || right <= left + kEps)
        return;
    const PageCursor& cursor = m_ctx.cursor;
    for (int p = firstPage; p <= lastPage; ++p) {
        // For a band on pages 3 to 5, page 3 is covered from firstY to the limit, page 4 from its
        // content top to the limit, and page 5 from its content top to lastY.
        const double top = p == firstPage ? firstY : cursor.contentTop(p);
        const double bottom = p == lastPage ? lastY : cursor.limit();
        if (bottom > top + kEps)
            m_ctx.writer.link(p, QRectF(x0 + left, top, right - left, bottom - top), band.link());
    }
}

void BandLayout::placeStretchers(const Band& band, double x0, int firstPage, double firstY, int lastPage,
                                 double lastY)
{
    const PageCursor& cursor = m_ctx.cursor;
    for (const auto& c : band.components()) {
        if (!c->isVisible() || !stretchesWithBand(*c))
            continue;
        // One part per page, cut as in placeLink(). The two flags tell placeStretcher() where the
        // band really begins and ends.
        for (int p = firstPage; p <= lastPage; ++p) {
            const double top = p == firstPage ? firstY : cursor.contentTop(p);
            const double bottom = p == lastPage ? lastY : cursor.limit();
            placeStretcher(*c, p, QRectF(x0 + c->left(), top, c->width(), bottom - top), p == firstPage,
                           p == lastPage);
        }
    }
}

// Expects a Line or a Shape, the two kinds stretchesWithBand() lets through. The part replaces the
// designed height: the component always runs to the bottom of the part.
void BandLayout::placeStretcher(const Component& c, int page, const QRectF& part, bool first, bool last)
{
    // The designed top counts on the first page only. In a band starting at 200, a component with
    // top 3 begins at 203, and on later pages it begins where the part does.
    const double top = first ? part.top() + c.top() : part.top();
    const double bottom = part.bottom();
    if (bottom <= top + kEps)
        return;
    if (c.kind() == Component::Kind::Shape) {
        const auto& shape = static_cast<const Shape&>(c);
        // Each page gets a closed box of its own.
        m_ctx.writer.box(page, QRectF(part.left(), top, part.width(), bottom - top), shape.fill(), shape.penColor(),
                         pointsToMm(shape.penWeightPt()));
        return;
    }
    const auto& line = static_cast<const Line&>(c);
    // Lines are drawn half their width inside the edge, so the whole stroke stays within the part.
    const double w = pointsToMm(line.weightPt());
    switch (line.position()) {
    case Line::Position::Top:
        // The top line belongs to the band's beginning and the bottom line to its end, so neither
        // is repeated at page breaks; side lines run on through all pages.
        if (first)
            m_ctx.writer.line(page, {part.left(), top + w / 2}, {part.right(), top + w / 2}, w, line.color());
        break;
    case Line::Position::Bottom:
        if (last)
            m_ctx.writer.line(page, {part.left(), bottom - w / 2}, {part.right(), bottom - w / 2}, w, line.color());
        break;
    case Line::Position::Left:
        m_ctx.writer.line(page, {part.left() + w / 2, top}, {part.left() + w / 2, bottom}, w, line.color());
        break;
    case Line::Position::Right:
        m_ctx.writer.line(page, {part.right() - w / 2, top}, {part.right() - w / 2, bottom}, w, line.color());
        break;
    }
}

// Draws one component at the page, x and y given. It neither moves the cursor nor breaks the page,
// so the caller has to have settled both.
void BandLayout::placeStatic(const Component& c, BodyRun& run, int page, double x, double y)
{
    DisplayListWriter& writer = m_ctx.writer;
    const QRectF frame(x, y, c.width(), c.height());
    switch (c.kind()) {
    case Component::Kind::Label: {
        const auto& label = static_cast<const Label&>(c);
        const auto& b = run.bind(label, QString(), QString(), label.font());
        writer.text(page, frame, label.text(), b.fontIndex, label.alignment(), !label.autoSize());
        break;
    }
    case Component::Kind::DBText: {
        const auto& text = static_cast<const DBText&>(c);
        const auto& b = run.bind(text, text.field(), text.mask(), text.font());
        const QVariant value = run.value(b.column);
        // Tests the value, not its printed form: 0.004 is printed even if the mask rounds it to
        // zero.
        if (text.blankWhenZero() && isZero(value))
            break;
        const QString shown = b.mask.format(value, m_ctx.format);
        // The repeat check gets the formatted text, and a zero left blank above never reaches it.
        if (text.printOnlyWhenChanged() && run.isRepeat(text, shown))
            break;
        writer.text(page, frame, shown, b.fontIndex, text.alignment());
        break;
    }
    case Component::Kind::DBCalc: {
        const auto& calc = static_cast<const DBCalc&>(c);
        const auto& b = run.bind(calc, QString(), calc.mask(), calc.font());
        const double value = run.calcValue(calc);
        if (calc.blankWhenZero() && value == 0)
            break;
        writer.text(page, frame, b.mask.format(value, m_ctx.format), b.fontIndex, calc.alignment());
        break;
    }
    case Component::Kind::SystemVariable: {
        const auto& variable = static_cast<const SystemVariable&>(c);
        auto& b = run.bind(variable, QString(), variable.mask(), variable.font());
        // The number of pages is not settled while bands are still being placed, so the writer
        // gets the variable itself instead of a finished text.
        if (variable.needsPageCount())
            writer.pageCountText(page, frame, variable, b.fontIndex);
        else
            writer.text(page, frame, run.systemText(variable, page, b), b.fontIndex, variable.alignment());
        break;
    }
    case Component::Kind::Image: {
        const auto& image = static_cast<const Image&>(c);
        if (!image.picture().isNull())
            writer.image(page, image.stretch() ? frame : fitted(frame, image.picture().size()), image.picture());
        break;
    }
    case Component::Kind::Line: {
        const auto& line = static_cast<const Line&>(c);
        // Covers lines that do not stretch with the band and those inside regions, with the same
        // half-width inset as placeStretcher() but using the component's designed frame.
        const double w = pointsToMm(line.weightPt());
        switch (line.position()) {
        case Line::Position::Top:
            writer.line(page, {frame.left(), frame.top() + w / 2}, {frame.right(), frame.top() + w / 2}, w,
                        line.color());
            break;
        case Line::Position::Bottom:
            writer.line(page, {frame.left(), frame.bottom() - w / 2}, {frame.right(), frame.bottom() - w / 2}, w,
                        line.color());
            break;
        case Line::Position::Left:
            writer.line(page, {frame.left() + w / 2, frame.top()}, {frame.left() + w / 2, frame.bottom()}, w,
                        line.color());
            break;
        case Line::Position::Right:
            writer.line(page, {frame.right() - w / 2, frame.top()}, {frame.right() - w / 2, frame.bottom()}, w,
                        line.color());
            break;
        }
        break;
    }
    case Component::Kind::Shape: {
        const auto& shape = static_cast<const Shape&>(c);
        writer.box(page, frame, shape.fill(), shape.penColor(), pointsToMm(shape.penWeightPt()));
        break;
    }
    case Component::Kind::Memo: {
        // A memo that does not flow: whole beside another growing component,
        // or within its frame when it does not stretch.
        const auto& memo = static_cast<const Memo&>(c);
        const double lineHeight = memoLineHeight(memo, run);
        const int font = run.bind(memo, memo.field(), QString(), memo.font()).fontIndex;
        double lineY = y;
        for (const QString& line : memoLines(memo, run)) {
            // A fixed frame shows whole lines only: with 10 mm of height and lines of 4 mm, two
            // are printed, as a third would end at 12.
            if (!memo.stretch() && lineY + lineHeight > frame.bottom() + kEps)
                break;
            writer.text(page, QRectF(x, lineY, memo.width(), lineHeight), line, font, memo.alignment());
            lineY += lineHeight;
        }
        break;
    }
    // Nothing is drawn for these here; runFlow() prints them.
    case Component::Kind::Region:
    case Component::Kind::SubReport:
        break;
    }
}

} // namespace trep
