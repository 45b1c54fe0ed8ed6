#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace tapp {
struct FormatSettings;
}
namespace tdb {
class DataSet;
}
namespace trep {
class Report;
}
namespace txlsx {
class Workbook;
}

// The writing half of the report exports, with no window: the rows of a
// dataset into a workbook, a report into a PDF file. Questions and messages
// belong to the window that calls these. Every function walks the dataset from
// its first row (it ends past the last one) and throws on any failure; a file
// is either written whole or not touched.
namespace exportacao {

// Sheet 0 is emptied and named "Relatório" and one empty sheet is appended,
// named as a Portuguese spreadsheet names a new sheet ("Planilha2"), so a
// workbook reused for n exports holds n empty sheets after the first.
// The columns follow the dataset's display order. Row 0 holds the fields'
// display names; row r the r-th row, each value typed by its field: floats and
// integers as numbers shown through the field's display format (the value
// keeps its precision), date-times as dates ("dd/mm/yyyy" when the value has
// no time of day, else with its time), anything else as its display text. A
// null value leaves its cell empty. Every column is as wide as its title and
// its widest value as shown. Then the workbook is saved to `caminho`.
void gravarPlanilhaTipada(txlsx::Workbook& xls, tdb::DataSet& registros, const QString& caminho);

// The first `colunas` fields (all of them when 0) into a new one-sheet
// workbook saved at `caminho`. Each value is written as a number when its text
// reads as one, else as a date-time when it reads as a date, else as text; a
// column grows to fit its title (+3) and its longest value (+10). Titles go in
// with the first row, so no rows means no title row either.
void gravarPlanilhaDetectada(tdb::DataSet& registros, const QString& caminho, int colunas);

// The kinds of file a report is saved as, for a save dialog in language 1
// (Portuguese), 2 (Spanish) or 3 (English): the workbook first, then PDF.
QStringList tiposArquivo(int idioma);

// A report's display mask ("#,0.00;-#,0.00") as a spreadsheet's number
// format ("#,##0.00;-#,##0.00"), which shows the reader's own separators;
// with `brancoQuandoZero` a zero shows nothing. An empty mask gives the
// general format (empty).
QString formatoNumerico(const QString& mascara, bool brancoQuandoZero);

// A file name of its parts ("Reporting Matéria-Prima", "0 - Todas",
// "01/03/2024 a 31/03/2024") joined by " - ", with every character a file
// system refuses (\ / : * ? " < > |, control characters) turned into "-",
// and the extension (no dot) added: "... - 01-03-2024 a 31-03-2024.xlsx".
QString nomeArquivoSugerido(const QStringList& partes, const QString& extensao);

// A text as the number it spells under the format settings: optional sign,
// digits, at most one decimal separator, an optional exponent; no thousands
// separators, no other decimal point.
bool textoComoNumero(const QString& texto, const tapp::FormatSettings& fs, double* valor);
// A text as a date in the short date format (one-digit day and month
// accepted), optionally followed by a time of day "h:mm" or "h:mm:ss".
bool textoComoDataHora(const QString& texto, const tapp::FormatSettings& fs, QDateTime* valor);

// Prints the report as a PDF file at `caminho` through tapp::OutputFile (a
// link is followed unless another user left it in a shared folder). The pages
// go to a new file beside the target that replaces it only once complete and
// checked, so a failure leaves an existing file as it was and no partial file
// behind; a FIFO or device is written in place.
// Afterwards the report's device is "PDFFile", its output file `caminho` and
// its print dialog off, whatever happened.
void gravarPdf(trep::Report& relatorio, const QString& caminho);

// How a written spreadsheet is handed to the user's programs. Tests replace
// the parts so that nothing is launched.
struct AbridorPlanilha {
    // The desktop's handler for the file's type; true when it took the file.
    std::function<bool(const QUrl& endereco)> abrirNoDesktop;
    // The full path of an installed program, empty when there is none.
    std::function<QString(const QString& programa)> localizarPrograma;
    // Starts a program on its own; the process id, or 0 when it did not start.
    std::function<qint64(const QString& programa, const QStringList& argumentos)> iniciarPrograma;

    // QDesktopServices, the executable search path and QProcess.
    static AbridorPlanilha sistema();
};

// The office suites tried, in order, when the desktop has no handler.
QStringList programasEscritorio();

// The process-wide opener used by TF_Print_Form5; starts as sistema().
AbridorPlanilha& abridorPlanilha();

} // namespace exportacao
