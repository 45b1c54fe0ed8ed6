#include "platform/report/Report.h"

#include "platform/app/Dialogs.h"
#include "platform/app/FileNames.h"
#include "platform/report/Paginator.h"
#include "platform/report/Printing.h"
#include "platform/report/ReportError.h"

#include <QPrinter>

namespace trep {

void Report::startLayout(Paginator& paginator)
{
    m_document.reset();
    m_documentPending = false;
    if (m_printTime.isValid())
        paginator.setPrintTime(m_printTime);
    paginator.setProgress(m_progress);
}

std::shared_ptr<const Document> Report::prepare()
{
    Paginator paginator(m_definition);
    startLayout(paginator);
    m_document = std::make_shared<const Document>(paginator.run());
    m_documentPending = true;
    return m_document;
}

void Report::setDeviceType(const QString& name)
{
    for (DeviceType d : {DeviceType::Screen, DeviceType::Printer, DeviceType::PDFFile}) {
        if (name.compare(deviceTypeName(d), Qt::CaseInsensitive) == 0) {
            m_device = d;
            return;
        }
    }
    throw ReportError(QStringLiteral("Dispositivo de impressão desconhecido: \"%1\".").arg(name));
}

QString Report::deviceTypeName(DeviceType device)
{
    switch (device) {
    case DeviceType::Screen: return QStringLiteral("Screen");
    case DeviceType::Printer: return QStringLiteral("Printer");
    case DeviceType::PDFFile: return QStringLiteral("PDFFile");
    }
    return QString();
}

void Report::print()
{
    if (m_device == DeviceType::PDFFile && m_pdfAsLaidOut && !m_outputFileName.isEmpty()) {
        printToPdfAsLaidOut();
        return;
    }
    prepare();
    send(m_device);
}

// Each page goes to the file as soon as the layout is done with it, so that a
// report of thousands of pages is never held whole.
void Report::printToPdfAsLaidOut()
{
    Paginator paginator(m_definition);
    startLayout(paginator);
    PdfPageStream pdf(m_outputFileName);
    paginator.setPageSink([&pdf](const Document& document, const Page& page) { pdf.add(document, page); });
    auto document = std::make_shared<const Document>(paginator.run());
    pdf.finish(*document);
    m_document = std::move(document);
}

void Report::send(DeviceType device)
{
    // A document whose pages went to a file as they were laid out holds none.
    if (!m_document || !m_document->holdsAllPages())
        prepare();
    m_documentPending = false;
    switch (device) {
    case DeviceType::PDFFile:
        if (m_outputFileName.isEmpty())
            throw ReportError(QStringLiteral("Nome do arquivo de saída não informado."));
        printToPdf(*m_document, m_outputFileName);
        break;
    case DeviceType::Printer:
        if (m_printHook)
            m_printHook(*this, *m_document);
        else
            printWithDialog(*m_document);
        break;
    case DeviceType::Screen:
        if (m_screenHook)
            m_screenHook(m_document);
        break;
    }
}

void Report::printWithDialog(const Document& document)
{
    QPrinter printer(QPrinter::HighResolution);
    // The print dialog proposes the document name as the file to print to.
    printer.setDocName(tapp::validFileName(document.title));
    if (m_allowPrintToFile && !m_outputFileName.isEmpty()) {
        // The dialog proposes printing to this file; the user may still pick a printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_outputFileName);
    }
    if (m_showPrintDialog) {
        printer.setFromTo(1, qMax(1, document.pageCount()));
        if (!tapp::Dialogs::instance().printDialog(printer, nullptr, 1, qMax(1, document.pageCount())))
            return;
    }
    printOn(printer);
}

void Report::printOn(QPrinter& printer)
{
    if (!m_document || !m_document->holdsAllPages())
        prepare();
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    printToPrinter(*m_document, printer, printer.fromPage(), printer.toPage(), copies);
}

} // namespace trep
