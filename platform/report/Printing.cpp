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

// The pages of a held document as a PDF, through the same writer as a layout
// that streams its pages.
void writePdf(const Document& document, const QString& path, int from, int to, int copies)
{
    PdfPageStream pdf(path);
    for (int copy = 0; copy < copies; ++copy)
        for (int i = from; i <= to; ++i)
            pdf.add(document, document.page(i));
    pdf.finish(document);
}

} // namespace

// QPainter::end() says nothing of a failed write, the output file's checks do.
struct PdfPageStream::Writer {
    explicit Writer(const QString& path) : file(path), pdf(std::make_unique<QPdfWriter>(&file.device())) {}

    tapp::OutputFile file;
    std::unique_ptr<QPdfWriter> pdf;
    QPainter painter;
    std::unique_ptr<PagePainter> pages;
};

PdfPageStream::PdfPageStream(const QString& path)
    : m_path(path)
{
}

PdfPageStream::~PdfPageStream() = default;

void PdfPageStream::start(const Document& document)
{
    try {
        m_writer = std::make_unique<Writer>(m_path);
    } catch (const tapp::OutputFileError& e) {
        throw ReportError(writeError(m_path, e.reason()));
    }
    QPdfWriter& pdf = *m_writer->pdf;
    pdf.setPageLayout(paperLayout(document));
    pdf.setTitle(document.title);
    pdf.setCreator(QStringLiteral("Talvo"));
    if (!m_writer->painter.begin(&pdf))
        throw ReportError(writeError(m_path, QStringLiteral("the PDF writer did not start")));
}

void PdfPageStream::add(const Document& document, const Page& page)
{
    if (!m_writer)
        start(document);
    if (m_pages > 0)
        m_writer->pdf->newPage();
    // A painter is bound to one document: a held one painted page by page, or
    // the one a layout fills while it hands its pages on.
    if (!m_writer->pages)
        m_writer->pages = std::make_unique<PagePainter>(document, m_writer->painter, m_writer->pdf->resolution() / 25.4);
    m_writer->pages->paint(page);
    ++m_pages;
}

void PdfPageStream::finish(const Document& document)
{
    if (!m_writer)
        start(document);
    m_writer->pages.reset();
    if (!m_writer->painter.end())
        throw ReportError(writeError(m_path, QStringLiteral("the PDF writer did not finish")));
    m_writer->pdf.reset();
    try {
        m_writer->file.commit();
    } catch (const tapp::OutputFileError& e) {
        throw ReportError(writeError(m_path, e.reason()));
    }
}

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
