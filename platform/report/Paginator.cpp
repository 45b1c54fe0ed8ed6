/*
 * Turns a report definition into a laid-out document. The run prepares the definition, builds the
 * shared layout context and installs the page hooks, then lets the main body drive the cursor,
 * whose page changes call back into the header and footer code. With a sink set, finished pages
 * can be released during the layout, unless some component shows the page count.
 */
#include "platform/report/Paginator.h"

#include "platform/report/BodyRun.h"
#include "platform/report/LayoutContext.h"
#include "platform/report/ReportDefinition.h"
#include "platform/report/ReportProgress.h"
#include "platform/report/Region.h"
#include "platform/report/SubReport.h"
#include "platform/report/SystemVariable.h"

namespace trep {

namespace {

bool showsPageCount(const Container& container);
bool showsPageCount(const ReportBody& body);

bool showsPageCount(const Component& c)
{
    switch (c.kind()) {
    case Component::Kind::SystemVariable: return static_cast<const SystemVariable&>(c).needsPageCount();
    // The cast to Container selects the overload that searches the region's own components.
    case Component::Kind::Region: return showsPageCount(static_cast<const Container&>(static_cast<const Region&>(c)));
    case Component::Kind::SubReport: return showsPageCount(static_cast<const SubReport&>(c).body());
    default: return false;
    }
}

bool showsPageCount(const Container& container)
{
    for (const auto& c : container.components())
        if (showsPageCount(*c))
            return true;
    return false;
}

bool showsPageCount(const ReportBody& body)
{
    if (showsPageCount(body.title()) || showsPageCount(body.detail()) || showsPageCount(body.summary()))
        return true;
    for (const auto& g : body.groups())
        if (showsPageCount(g->header()) || showsPageCount(g->footer()))
            return true;
    return false;
}

bool showsPageCount(const ReportDefinition& definition)
{
    return showsPageCount(definition.pageHeader()) || showsPageCount(definition.pageFooter())
        || showsPageCount(definition.body());
}

} // namespace

Paginator::Paginator(const ReportDefinition& definition, const tapp::FormatSettings& format)
    : m_definition(definition)
    , m_format(format)
{
}

Document Paginator::run()
{
    m_definition.runBeforePrint();
    const PageSetup& setup = m_definition.page();
    const QSizeF size = setup.sizeMm();
    const QMarginsF& margins = setup.marginsMm;
    const Band& header = m_definition.pageHeader();
    const Band& footer = m_definition.pageFooter();
    // On A4 portrait with a 6.35 mm bottom margin and a 10 mm footer this is 297 - 6.35 - 10 =
    // 280.65 mm, the limit for the body.
    const double footerTop = size.height() - margins.bottom() - footer.height();

    Document document;
    document.pageSizeMm = size;
    document.orientation = setup.orientation;
    document.title = m_definition.title();

    const QDateTime printTime = m_printTime.isValid() ? m_printTime : QDateTime::currentDateTime();
    LayoutContext ctx(m_definition, document, m_format, printTime, margins.top(), footerTop);
    BodyRun main(ctx, m_definition.body(), margins.left(), true);
    ctx.mainBody = &main;

    PageCursor& cursor = ctx.cursor;
    // Both hooks capture locals by reference, so they are usable only during this call, and they
    // must be set before begin() starts the first page.
    cursor.setHooks(
        [&] {
            // Runs before visibility is read, so a change it makes still counts for this page.
            footer.runBeforePrint(main.row());
            if (footer.isVisible())
                ctx.bands.placeFixed(footer, main, margins.left(), footerTop);
        },
        [&] {
            if (m_progress) {
                m_progress->pageStarted(cursor.page() + 1);
                m_progress->checkCancelled();
            }
            header.runBeforePrint(main.row());
            if (header.isVisible())
                cursor.setY(ctx.bands.placeFixed(header, main, margins.left(), cursor.y()));
            // Marked after the header but before the group reprints, so the height of a fresh page
            // leaves out the header only. A hidden header leaves the mark at the top margin.
            cursor.markBodyTop();
            for (BodyRun* body : ctx.activeBodies)
                body->onNewPage();
        });
    // The total is known only at the end, so a report that shows it must keep its pages until the
    // counts are filled in.
    if (m_sink && !showsPageCount(m_definition))
        ctx.mainBandPlaced = [&] { document.releasePagesBefore(cursor.page(), m_sink); };
    cursor.begin();
    main.run();
    cursor.finish();
    // Comes after the last footer is placed and before the remaining pages are released, since
    // both may involve page counts.
    ctx.writer.resolvePageCounts();
    if (m_sink)
        document.releasePagesBefore(document.pageCount(), m_sink);
    return document;
}

} // namespace trep
