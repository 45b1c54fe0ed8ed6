#pragma once
#include <QString>

class QPrinter;

namespace trep {

class Document;

// Writes the document as a PDF file (fonts embedded). Throws ReportError when
// the file cannot be written.
void printToPdf(const Document& document, const QString& path);

// Sends pages fromPage..toPage (1-based, inclusive; 0 means first/last) to the
// printer, `copies` times. The printer may also be a PDF file target.
void printToPrinter(const Document& document, QPrinter& printer, int fromPage = 0, int toPage = 0, int copies = 1);

} // namespace trep
