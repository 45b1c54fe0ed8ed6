#include "platform/report/Paginator.h"

#include "platform/report/BodyRun.h"
#include "platform/report/LayoutContext.h"
#include "platform/report/ReportDefinition.h"
#include "platform/report/ReportProgress.h"

namespace trep {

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
    cursor.setHooks(
        [&] {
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
            cursor.markBodyTop();
            for (BodyRun* body : ctx.activeBodies)
                body->onNewPage();
        });
    cursor.begin();
    main.run();
    cursor.finish();
    ctx.writer.resolvePageCounts();
    return document;
}

} // namespace trep
