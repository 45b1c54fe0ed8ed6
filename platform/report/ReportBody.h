#pragma once
#include "platform/report/Band.h"
#include "platform/report/Group.h"

#include <memory>
#include <vector>

namespace trep {

class Pipeline;

// The bands that run over one pipeline: title, then per row the group headers,
// the detail and the group footers, then the summary. The main report has one;
// each sub-report has its own. With no pipeline the detail prints once.
class ReportBody {
public:
    explicit ReportBody(const Pipeline* pipeline = nullptr);
    ReportBody(const ReportBody&) = delete;
    ReportBody& operator=(const ReportBody&) = delete;

    const Pipeline* pipeline() const { return m_pipeline; }
    void setPipeline(const Pipeline* pipeline) { m_pipeline = pipeline; }

    Band& title() { return m_title; }
    const Band& title() const { return m_title; }
    Band& detail() { return m_detail; }
    const Band& detail() const { return m_detail; }
    Band& summary() { return m_summary; }
    const Band& summary() const { return m_summary; }

    // Groups nest in the order they are added: the first is the outermost.
    Group& addGroup(const QString& field);
    const std::vector<std::unique_ptr<Group>>& groups() const { return m_groups; }

    // The title prints again at the top of every page the rows (and the
    // summary) run onto: a table's column headings.
    bool reprintTitleOnNewPage() const { return m_reprintTitle; }
    void setReprintTitleOnNewPage(bool on) { m_reprintTitle = on; }

    // With no rows: print the title and the summary (true) or nothing.
    bool printWhenEmpty() const { return m_printWhenEmpty; }
    void setPrintWhenEmpty(bool on) { m_printWhenEmpty = on; }

private:
    const Pipeline* m_pipeline;
    Band m_title{BandKind::Title};
    Band m_detail{BandKind::Detail};
    Band m_summary{BandKind::Summary};
    std::vector<std::unique_ptr<Group>> m_groups;
    bool m_printWhenEmpty = true;
    bool m_reprintTitle = false;
};

} // namespace trep
