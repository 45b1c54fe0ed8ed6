#pragma once
// A banded report: a definition built in code, laid out into pages, sent to the
// screen, a printer or a PDF file.
//
//   trep::MemoryPipeline rows({"CODIGO", "NOME", "VALOR"}, "ppRows");
//   trep::Report report;
//   trep::ReportDefinition& def = report.definition();
//   def.page() = trep::PageSetup::a4Portrait();
//   def.body().setPipeline(&rows);
//
//   const trep::Font f8 = trep::Font::arial(8);
//   trep::Band& header = def.pageHeader();
//   header.setHeight(12);
//   header.addLabel({0, 0, 197.3, 6}, "Relação de Valores", f8.sized(14).bold(), trep::Align::Right);
//   header.addHLine(0, 10, 197.3);
//
//   trep::Band& detail = def.body().detail();
//   detail.setHeight(4);
//   detail.addDBText({0, 0, 20, 4}, "CODIGO", f8, trep::Align::Right);
//   detail.addDBText({22, 0, 100, 4}, "NOME", f8);                       // cut at 100 mm
//   detail.addDBText({125, 0, 30, 4}, "VALOR", f8, trep::Align::Right, "#,0.00;-#,0.00");
//
//   trep::Group& byName = def.body().addGroup("NOME");
//   byName.setKeepTogether();
//   byName.footer().setHeight(5);
//   byName.footer().addDBCalc({125, 0, 30, 4}, trep::CalcFunction::Sum, "VALOR", f8.bold(),
//                             trep::Align::Right, "#,0.00;-#,0.00");
//
//   trep::Band& footer = def.pageFooter();
//   footer.setHeight(5);
//   footer.addSystemVariable({150, 1, 47.3, 4}, trep::SystemValue::PageNofM, f8, trep::Align::Right);
//
//   report.setDeviceType(trep::Report::DeviceType::PDFFile);
//   report.setOutputFileName("/tmp/valores.pdf");
//   report.print();   // lays out and writes the file
//
// Before-print handlers (band.setBeforePrint, def.setBeforePrint) run while the
// layout passes over the report and may hide components or set label texts.
// Sub-reports: band.addSubReport(rect, &pipeline).body() has its own title,
// detail, groups and summary. Regions (band.addRegion) grow with their contents
// and push what lies below them down.
#include "platform/report/Document.h"
#include "platform/report/ReportDefinition.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;

namespace trep {

class Paginator;
class ReportProgress;

class Report {
public:
    enum class DeviceType { Screen, Printer, PDFFile };

    // Called for the Printer device with the laid-out document. The window
    // layer installs one (print dialog, printer choice); without it the report
    // asks through the application's dialog service and prints itself.
    using PrintHook = std::function<void(Report& report, const Document& document)>;
    // Called for the Screen device: hands the document to a viewer.
    using ScreenHook = std::function<void(std::shared_ptr<const Document> document)>;

    Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    ReportDefinition& definition() { return m_definition; }
    const ReportDefinition& definition() const { return m_definition; }

    // Lays the report out (running its handlers) and keeps the result. A
    // failed or cancelled layout leaves no document.
    std::shared_ptr<const Document> prepare();
    // After print() to a PDF file as laid out, the document counts the pages
    // but holds none.
    std::shared_ptr<const Document> document() const { return m_document; }
    // A document laid out by prepare() that no device has received yet: a
    // viewer shows it as it is instead of laying the report out again.
    bool documentPending() const { return m_documentPending; }

    // Told of the pages the next layouts start, and able to cancel them
    // (ReportCancelled); not owned, null for none.
    void setProgress(ReportProgress* progress) { m_progress = progress; }

    DeviceType deviceType() const { return m_device; }
    void setDeviceType(DeviceType device) { m_device = device; }
    // "Screen", "Printer", "PDFFile"; throws ReportError for any other name.
    void setDeviceType(const QString& name);
    static QString deviceTypeName(DeviceType device);

    const QString& outputFileName() const { return m_outputFileName; }
    void setOutputFileName(const QString& path) { m_outputFileName = path; }

    bool showPrintDialog() const { return m_showPrintDialog; }
    void setShowPrintDialog(bool on) { m_showPrintDialog = on; }

    // Printing to a file from the print dialog; the file is a PDF. With an
    // output file name set, the dialog starts with that file as the target.
    bool allowPrintToFile() const { return m_allowPrintToFile; }
    void setAllowPrintToFile(bool on) { m_allowPrintToFile = on; }
    static QString printToFileFormat() { return QStringLiteral("PDF"); }

    // Fixed print date and time for the system variables (tests, reprints).
    void setPrintTime(const QDateTime& time) { m_printTime = time; }

    void setPrintHook(PrintHook hook) { m_printHook = std::move(hook); }
    void setScreenHook(ScreenHook hook) { m_screenHook = std::move(hook); }

    // print() to a PDF file hands each page to the file as soon as it is laid
    // out and keeps none: for a run that only writes the file (a batch of
    // thousands of pages). Off by default: the report keeps its document for
    // a window to show or print again.
    bool pdfAsLaidOut() const { return m_pdfAsLaidOut; }
    void setPdfAsLaidOut(bool on) { m_pdfAsLaidOut = on; }

    // Lays the report out and sends it to the device.
    void print();
    // Sends the document already laid out (laying it out if there is none) to
    // a device: what a viewer's print button does.
    void send(DeviceType device);

    // Prints the document on a printer the caller has set up, honouring its
    // page range and copies.
    void printOn(QPrinter& printer);

private:
    // Forgets the last document and gives a layout the run's print time and progress.
    void startLayout(Paginator& paginator);
    void printToPdfAsLaidOut();
    void printWithDialog(const Document& document);

    ReportDefinition m_definition;
    std::shared_ptr<const Document> m_document;
    bool m_documentPending = false;
    ReportProgress* m_progress = nullptr;
    DeviceType m_device = DeviceType::Screen;
    QString m_outputFileName;
    bool m_showPrintDialog = true;
    bool m_allowPrintToFile = false;
    bool m_pdfAsLaidOut = false;
    QDateTime m_printTime;
    PrintHook m_printHook;
    ScreenHook m_screenHook;
};

} // namespace trep
