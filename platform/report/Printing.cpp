#include "platform/report/Printing.h"

#include "platform/app/FileNames.h"
#include "platform/app/OutputFile.h"
#include "platform/report/Document.h"
#include "platform/report/PagePainter.h"
#include "platform/report/ReportError.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace trep {

namespace {

QPageLayout paperLayout(const Document& document)
{
    const QSizeF portrait = document.orientation == QPageLayout::Landscape ? document.pageSizeMm.transposed()
                                                                           : document.pageSizeMm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), document.orientation, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Paints the pages on a paged device whose painter origin is the paper's top
// left; pixels per millimetre come from the device's resolution.
void paintPages(const Document& document, QPagedPaintDevice& device, QPainter& painter, int from, int to,
                int copies, double dpi)
{
    PagePainter pages(document, painter, dpi / 25.4);
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int i = from; i <= to; ++i) {
            if (!first)
                device.newPage();
            first = false;
            pages.paint(i);
        }
    }
}

QString writeError(const QString& path, const QString& reason)
{
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, reason);
}

// The pages as a PDF through an output file: QPainter::end() says nothing of
// a failed write, the output file's checks do.
void writePdf(const Document& document, const QString& path, int from, int to, int copies)
{
    try {
        tapp::OutputFile file(path);
        {
            QPdfWriter writer(&file.device());
            writer.setPageLayout(paperLayout(document));
            writer.setTitle(document.title);
            writer.setCreator(QStringLiteral("Talvo"));
            QPainter painter;
            if (!painter.begin(&writer))
                throw ReportError(writeError(path, QStringLiteral("the PDF writer did not start")));
            paintPages(document, writer, painter, from, to, copies, writer.resolution());
            if (!painter.end())
                throw ReportError(writeError(path, QStringLiteral("the PDF writer did not finish")));
        }
        file.commit();
    } catch (const tapp::OutputFileError& e) {
        throw ReportError(writeError(path, e.reason()));
    }
}

} // namespace

void printToPdf(const Document& document, const QString& path)
{
    writePdf(document, path, 0, document.pageCount() - 1, 1);
}

void printToPrinter(const Document& document, QPrinter& printer, int fromPage, int toPage, int copies)
{
    const int count = document.pageCount();
    const int from = qBound(1, fromPage > 0 ? fromPage : 1, qMax(count, 1)) - 1;
    const int to = qBound(1, toPage > 0 ? toPage : count, qMax(count, 1)) - 1;
    if (count == 0 || to < from)
        return;
    // Printing to a file is the PDF writer's job, so that the file is checked
    // and replaced whole like any other.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        writePdf(document, printer.outputFileName(), from, to, qMax(copies, 1));
        return;
    }
    printer.setFullPage(true);
    printer.setPageLayout(paperLayout(document));
    // The print dialog proposes the document name as the file to print to.
    printer.setDocName(tapp::validFileName(document.title));
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Não foi possível iniciar a impressão em \"%1\".").arg(printer.printerName()));
    paintPages(document, printer, painter, from, to, qMax(copies, 1), printer.resolution());
    if (!painter.end())
        throw ReportError(QStringLiteral("Não foi possível concluir a impressão em \"%1\".").arg(printer.printerName()));
}

} // namespace trep
