#pragma once
#include "platform/app/FormatSettings.h"
#include "platform/report/BandLayout.h"
#include "platform/report/DisplayListWriter.h"
#include "platform/report/PageCursor.h"
#include "platform/report/TextMeasurer.h"

#include <QDateTime>

#include <functional>
#include <vector>

namespace trep {

class BodyRun;
class Document;
class ReportDefinition;

// The state one layout pass shares between its parts.
struct LayoutContext {
    LayoutContext(const ReportDefinition& def, Document& doc, const tapp::FormatSettings& fs, const QDateTime& time,
                  double topMm, double limitMm)
        : definition(def), document(doc), format(fs), printTime(time), writer(doc, measurer),
          cursor(doc, topMm, limitMm), bands(*this) {}

    const ReportDefinition& definition;
    Document& document;
    const tapp::FormatSettings& format;
    QDateTime printTime;
    TextMeasurer measurer;
    DisplayListWriter writer;
    PageCursor cursor;
    BandLayout bands;
    // Bodies printing now, outermost first: their open group headers reprint
    // on a new page.
    std::vector<BodyRun*> activeBodies;
    BodyRun* mainBody = nullptr;
    // Called once a band of the main body is placed whole: nothing is placed
    // on the pages before the current one any more. Null for none.
    std::function<void()> mainBandPlaced;
};

} // namespace trep
