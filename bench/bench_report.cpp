// Report engine throughput: a 12-column table with group sums every 25 rows, a
// grand total and "page N of M", laid out and written to PDF; compared with the
// floor (the same text items drawn with QPdfWriter, no layout) and followed by
// the time the viewer takes to show the first page.
#include "platform/report/MemoryPipeline.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Printing.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

// These names serve as field names and as column headings. The loops over them run to a literal 8,
// and makeRows appends values by position, so a change to this list must be carried through all of
// them.
const char* const kNumbers[] = {"QTDE", "PESO", "PRECO", "VALOR", "ICMS", "FRETE", "COMISSAO", "TOTAL"};

// Linux gives ru_maxrss in kilobytes, so 204800 becomes 200 MB. It is a high-water mark of the
// whole process and does not fall: a small size run after a large one reports the large one's
// peak.
double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Processor time of the process: steadier than wall time on a shared machine.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time are added, whole seconds first and then microseconds: 1 s + 2 s +
    // (300000 + 400000) / 1e6 = 3.7 s.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::unique_ptr<trep::MemoryPipeline> makeRows(int rows)
{
    QStringList fields{"GRUPO", "CODIGO", "NOME", "DATA", "UF"};
    for (const char* n : kNumbers)
        fields << n;
    auto pipeline = std::make_unique<trep::MemoryPipeline>(fields, "ppBench");
    pipeline->reserve(rows);
    const QStringList states{"MS", "MT", "GO", "SP", "PR"};
    const QDate start(2026, 1, 1);
    for (int r = 0; r < rows; ++r) {
        // Integer division puts rows 0 to 24 in group 0, 25 to 49 in group 1 and so on, so equal
        // GRUPO values are adjacent. The values follow the order of the field list above.
        QVariantList row{r / 25, 1000 + r, QStringLiteral("Fornecedor de gado número %1").arg(r % 997),
                         start.addDays(r % 365), states[r % states.size()]};
        // The values depend on row and column alone, so runs are comparable. Row 14, column 1
        // gives 1 * 10.5 + 1234.567 + 0.14 = 1245.207.
        for (int c = 0; c < 8; ++c)
            row << (r % 13) * 10.5 + c * 1234.567 + r * 0.01;
        pipeline->appendRow(row);
    }
    return pipeline;
}

void defineTable(trep::Report& report, const trep::Pipeline& rows)
{
    using namespace trep;
    ReportDefinition& def = report.definition();
    def.page() = PageSetup::a4Portrait();
    // The body is handed the address of rows, so the pipeline must outlive the layout; benchRows
    // declares it before the report, and it is therefore destroyed after it.
    def.body().setPipeline(&rows);
    const Font f7 = Font::arial(7);
    const double width = def.page().printableWidthMm();
    const double numberWidth = 17;
    // Eight columns of 17 mm take the rightmost 136 mm. The text columns end at 62 mm, so widening
    // numberWidth moves the numbers towards them.
    const double numbersLeft = width - 8 * numberWidth;

    Band& header = def.pageHeader();
    header.setHeight(16);
    header.addLabel({0, 0, width, 7}, QStringLiteral("Relatório de Desempenho"), Font::arial(14).bold(), Align::Right);
    header.addHLine(0, 9, width);
    header.addLabel({0, 11, 12, 4}, QStringLiteral("Código"), f7.bold(), Align::Right);
    header.addLabel({14, 11, 40, 4}, QStringLiteral("Fornecedor"), f7.bold());
    for (int c = 0; c < 8; ++c)
        header.addLabel({numbersLeft + c * numberWidth, 11, numberWidth - 1, 4}, QString::fromLatin1(kNumbers[c]),
                        f7.bold(), Align::Right);
    header.addHLine(0, 15.5, width);

    Band& detail = def.body().detail();
    detail.setHeight(3.3);
    detail.addDBText({0, 0, 12, 3.3}, "CODIGO", f7, Align::Right);
    detail.addDBText({14, 0, 32, 3.3}, "NOME", f7);
    detail.addDBText({47, 0, 11, 3.3}, "DATA", f7, Align::Left, "DD/MM/YY");
    detail.addDBText({58, 0, 4, 3.3}, "UF", f7);
    const QString mask = QStringLiteral("#,0.00;-#,0.00");
    for (int c = 0; c < 8; ++c)
        detail.addDBText({numbersLeft + c * numberWidth, 0, numberWidth - 1, 3.3}, kNumbers[c], f7, Align::Right, mask);

    Group& group = def.body().addGroup("GRUPO");
    Band& footer = group.footer();
    footer.setHeight(4.5);
    footer.addHLine(numbersLeft, 0.2, width - numbersLeft, 0.5);
    // The sums reuse the x positions and widths of the detail cells, so each stands under its
    // column; a column moved in one band must be moved in the others.
    for (int c = 0; c < 8; ++c)
        footer.addDBCalc({numbersLeft + c * numberWidth, 0.6, numberWidth - 1, 3.3}, CalcFunction::Sum, kNumbers[c],
                         f7.bold(), Align::Right, mask);

    Band& summary = def.body().summary();
    summary.setHeight(6);
    summary.addHLine(0, 0.5, width);
    summary.addLabel({0, 1.5, 20, 4}, QStringLiteral("Total"), Font::arial(8).bold());
    for (int c = 0; c < 8; ++c)
        summary.addDBCalc({numbersLeft + c * numberWidth, 1.5, numberWidth - 1, 3.5}, CalcFunction::Sum, kNumbers[c],
                          f7.bold(), Align::Right, mask);

    Band& pageFooter = def.pageFooter();
    pageFooter.setHeight(5);
    pageFooter.addHLine(0, 0, width);
    pageFooter.addLabel({0, 1, 60, 4}, QStringLiteral("Talvo - Sistemas Corporativos"), Font::verdana(7));
    pageFooter.addSystemVariable({100, 1, 30, 4}, SystemValue::PrintDateTime, f7);
    // The total in "N of M" is known only once the last page has been laid out.
    pageFooter.addSystemVariable({width - 40, 1, 40, 4}, SystemValue::PageNofM, f7, Align::Right);
}

struct Timing {
    double wall;
    double cpu;
};

// The same text items straight onto a QPdfWriter: what any layout costs at least.
Timing floorSeconds(const trep::Document& doc, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    // Runs are placed in millimetres and the painter works in device dots: at 1200 dpi the scale
    // is about 47.24, so 10 mm becomes 472 dots.
    const double scale = writer.resolution() / 25.4;
    // Fonts are converted once, in document order, because run.font is an index into that list.
    std::vector<QFont> fonts;
    for (const trep::Font& f : doc.fonts())
        fonts.push_back(f.toQFont());
    for (int p = 0; p < doc.pageCount(); ++p) {
        // The writer already has its first page when painting begins, so newPage here on page 0
        // would leave a blank one.
        if (p > 0)
            writer.newPage();
        const trep::Page& page = doc.page(p);
        for (const trep::TextRun& run : page.texts) {
            painter.setFont(fonts[run.font]);
            painter.drawText(QPointF(run.textX * scale, run.baseline * scale), page.text(run).toString());
        }
    }
    // Ending the painter finishes the PDF, so it has to come before the clock is read.
    painter.end();
    return {timer.elapsed() / 1000.0, cpuSeconds() - cpuStart};
}

void benchRows(int rows, const QString& dir)
{
    const auto pipeline = makeRows(rows);
    trep::Report report;
    defineTable(report, *pipeline);
    const QString pdf = QDir(dir).filePath(QStringLiteral("report_%1.pdf").arg(rows));

    // The clock starts after the rows and the definition are built, so neither counts.
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    const auto doc = report.prepare();
    // The timer is not restarted here: with 1.2 s of layout and 0.8 s of PDF writing,
    // layout_seconds is 1.2 and seconds is 2.0.
    const double layoutSeconds = timer.elapsed() / 1000.0;
    trep::printToPdf(*doc, pdf);
    const double seconds = timer.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuStart;
    // Read before the floor and the viewer run, so that their memory stays out of this size's
    // figure.
    const double peak = peakMb();
    const qint64 pdfBytes = QFileInfo(pdf).size();

    const Timing floor = floorSeconds(*doc, QDir(dir).filePath(QStringLiteral("floor_%1.pdf").arg(rows)));

    timer.restart();
    trep::Viewer viewer;
    viewer.resize(1000, 800);
    viewer.setDocument(doc);
    // grab paints the widget into a pixmap although it was never shown, which forces the drawing
    // to happen inside the timed span.
    const QPixmap firstPage = viewer.grab();
    const double viewerSeconds = timer.elapsed() / 1000.0;

    std::printf("report_pdf rows=%d seconds=%.2f cpu_seconds=%.2f layout_seconds=%.2f pages=%d peak_mb=%.0f "
                "pdf_bytes=%lld floor_seconds=%.2f floor_cpu_seconds=%.2f ratio=%.2f cpu_ratio=%.2f viewer_first_page_seconds=%.3f\n",
                rows, seconds, cpu, layoutSeconds, doc->pageCount(), peak, static_cast<long long>(pdfBytes), floor.wall,
                floor.cpu, seconds / floor.wall,
                cpu / floor.cpu, viewerSeconds);
    std::fflush(stdout);
    (void)firstPage;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come first; a
    // value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QApplication app(argc, argv);
    QTemporaryDir out;
    QList<int> sizes;
    // QApplication has already removed the options it recognises from argc and argv, leaving the
    // row counts.
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    // Ascending order matters for peak_mb, since the process peak carries over from one size to
    // the next.
    if (sizes.isEmpty())
        sizes = {10000, 100000};
    for (int rows : sizes)
        benchRows(rows, out.path());
    return 0;
}
