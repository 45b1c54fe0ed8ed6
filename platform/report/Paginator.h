#pragma once
#include "platform/app/FormatSettings.h"
#include "platform/report/Document.h"

#include <QDateTime>

namespace trep {

class ReportDefinition;
class ReportProgress;

// Lays a report definition out into pages in one pass over its pipelines.
// Before-print handlers run during the pass, in print order.
class Paginator {
public:
    explicit Paginator(const ReportDefinition& definition,
                       const tapp::FormatSettings& format = tapp::FormatSettings::process());

    // The print date and time the system variables show (now by default).
    void setPrintTime(const QDateTime& time) { m_printTime = time; }
    // Told of every page started; may stop the run with ReportCancelled.
    void setProgress(ReportProgress* progress) { m_progress = progress; }
    // Hands every page to `sink` as soon as nothing more can be placed on it,
    // and drops it: the document run() returns counts the pages but holds
    // none. A report that shows the page count keeps its pages until the
    // count is known and hands them on at the end.
    void setPageSink(Document::PageTaker sink) { m_sink = std::move(sink); }

    Document run();

private:
    const ReportDefinition& m_definition;
    const tapp::FormatSettings& m_format;
    QDateTime m_printTime;
    ReportProgress* m_progress = nullptr;
    Document::PageTaker m_sink;
};

} // namespace trep
