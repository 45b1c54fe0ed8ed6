#pragma once
#include <QString>

#include <memory>

class QPrinter;

namespace trep {

class Document;
class Page;

// A PDF file (fonts embedded) written a page at a time, as a layout finishes
// its pages, so that no more than the page at hand is held. The file replaces
// the old one only when finish() succeeds; destroyed before, it leaves no
// trace. Throws ReportError when the file cannot be written.
class PdfPageStream {
public:
    explicit PdfPageStream(const QString& path);
    ~PdfPageStream();
    PdfPageStream(const PdfPageStream&) = delete;
    PdfPageStream& operator=(const PdfPageStream&) = delete;

    // The document gives the paper, the title, the fonts and the pictures;
    // the first page fixes the paper and title for the whole file.
    void add(const Document& document, const Page& page);
    // `document` gives the paper of a file without pages.
    void finish(const Document& document);

private:
    struct Writer;
    void start(const Document& document);

    QString m_path;
    std::unique_ptr<Writer> m_writer;
    int m_pages = 0;
};

// Writes the document as a PDF file (fonts embedded). Throws ReportError when
// the file cannot be written.
void printToPdf(const Document& document, const QString& path);

// Sends pages fromPage..toPage (1-based, inclusive; 0 means first/last) to the
// printer, `copies` times. The printer may also be a PDF file target.
void printToPrinter(const Document& document, QPrinter& printer, int fromPage = 0, int toPage = 0, int copies = 1);

} // namespace trep
