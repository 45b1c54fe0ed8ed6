#pragma once
#include "platform/report/Band.h"
#include "platform/report/PageSetup.h"
#include "platform/report/ReportBody.h"

#include <functional>

namespace trep {

// Everything a report prints, built in code: the paper, the page header and
// footer printed on every page, and the main body over the main pipeline.
class ReportDefinition {
public:
    ReportDefinition() = default;
    ReportDefinition(const ReportDefinition&) = delete;
    ReportDefinition& operator=(const ReportDefinition&) = delete;

    PageSetup& page() { return m_page; }
    const PageSetup& page() const { return m_page; }

    // Page header and footer hold fixed-height contents: no regions or
    // sub-reports; a memo in them prints whole without moving anything.
    Band& pageHeader() { return m_pageHeader; }
    const Band& pageHeader() const { return m_pageHeader; }
    Band& pageFooter() { return m_pageFooter; }
    const Band& pageFooter() const { return m_pageFooter; }

    ReportBody& body() { return m_body; }
    const ReportBody& body() const { return m_body; }

    // Runs once before the layout starts.
    using Handler = std::function<void()>;
    void setBeforePrint(Handler handler) { m_beforePrint = std::move(handler); }
    void runBeforePrint() const
    {
        if (m_beforePrint)
            m_beforePrint();
    }

    // Document title (PDF metadata, print job name).
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

private:
    PageSetup m_page;
    Band m_pageHeader{BandKind::PageHeader};
    Band m_pageFooter{BandKind::PageFooter};
    ReportBody m_body;
    Handler m_beforePrint;
    QString m_title;
};

} // namespace trep
