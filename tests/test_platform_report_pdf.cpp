// Output of the report engine: PDF files read back with poppler's tools, and
// the report object's devices.
#include "main/QtPrinters.h"
#include "main/TestMain.h"
#include "platform/app/Dialogs.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/Paginator.h"
#include "platform/report/Printing.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace trep;

namespace {

// A timeout of 60 seconds, a program that cannot start or a non-zero exit code gives a text with
// the error output instead of a test failure here. The caller's comparison then fails and shows
// it.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page 0 means the whole file; other pages count from 1 and are given as both first and last. The
// closing "-" sends the text to standard output, where run() reads it.
QString pdfText(const QString& path, int page = 0)
{
    QStringList args{"-layout"};
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    return run("pdftotext", args << path << "-");
}

QString pdfInfo(const QString& path, const QString& key)
{
    // Lines look like "Pages:   4", which gives "4". The colon is part of the match, so a key that
    // only begins another key does not hit. Without a matching line the result is a null string.
    for (const QString& line : run("pdfinfo", {path}).split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed();
    return QString();
}

// A list like the accounting inconsistency review: title, company and period,
// column headings between rules, rows with a memo, footer with page N of M.
class PdfReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Row 1 carries 1234.5 and row 150 carries 185175, the amounts looked for on the first and
        // last page. Each tenth row has a text of two lines.
        for (int i = 1; i <= 150; ++i)
            rows.appendRow({i, 1234.5 * i, i % 10 == 0 ? QStringLiteral("Lançamento %1 sem conta contábil.\nRevisar.").arg(i)
                                                       : QStringLiteral("Sem contrapartida")});
        define(report, SystemValue::PageNofM);
    }

    // The footer shows the page as `pages` says.
    void define(Report& report, SystemValue pages)
    {
        // Works on the report passed in, not on the fixture's member, so that a test can build
        // several equal reports over the same rows.
        ReportDefinition& def = report.definition();
        // The side margins leave 210 - 2 * 6.35 = 197.3 mm, which is the length of the rules and
        // the right end of the aligned texts.
        def.page() = PageSetup::a4Portrait({6.35, 6.35, 6.35, 19.05});
        def.setTitle(QStringLiteral("Inconsistências"));
        def.body().setPipeline(&rows);
        const Font arial8 = Font::arial(8);
        Band& header = def.pageHeader();
        header.setHeight(25);
        header.addLabel({0, 5, 197.3, 7}, QStringLiteral("Relação Inconsistências Contabilização"), Font::arial(14).bold(),
                        Align::Right);
        header.addHLine(0, 13, 197.3);
        header.addLabel({0, 15, 14, 4}, QStringLiteral("Empresa:"), Font::arial(9).italic());
        header.addLabel({15.6, 15, 100, 4}, QStringLiteral("FRIGORÍFICO MODELO LTDA"), Font::arial(9).italic());
        header.addHLine(0, 20, 197.3);
        header.addLabel({0.8, 20.5, 20, 4}, QStringLiteral("Chave"), arial8);
        header.addLabel({30, 20.5, 30, 4}, QStringLiteral("Valor"), arial8, Align::Right);
        header.addLabel({70, 20.5, 30, 4}, QStringLiteral("Descrição"), arial8);
        header.addHLine(0, 24.5, 197.3);
        Band& detail = def.body().detail();
        detail.setHeight(3.7);
        detail.addDBText({0.5, 0, 11, 3.7}, "CHAVE", arial8, Align::Right);
        // The part after the semicolon is for negative amounts. Row 1 prints as 1.234,50, with a
        // point for thousands and a comma for decimals.
        detail.addDBText({30, 0, 30, 3.7}, "VALOR", arial8, Align::Right, "#,0.00;-#,0.00");
        detail.addMemo({70, 0, 85, 3.7}, "DESCRICAO_ERRO", arial8);
        Band& footer = def.pageFooter();
        footer.setHeight(5);
        footer.addHLine(0, 0, 197.3);
        footer.addLabel({0, 0.5, 60, 4}, QStringLiteral("Talvo - Sistemas Corporativos"), Font::verdana(8));
        footer.addLabel({120, 0.5, 15, 4}, QStringLiteral("Emissão:"), Font::arial(9));
        footer.addSystemVariable({135, 0.5, 20, 4}, SystemValue::PrintDate, Font::arial(9));
        // 157 + 40.3 = 197.3, so the right-aligned page number ends where the rules end.
        footer.addSystemVariable({157, 0.5, 40.3, 4}, pages, Font::arial(9), Align::Right);
        // A fixed time makes the printed date predictable, 14/12/2026, and keeps separate layouts
        // comparable.
        report.setPrintTime(QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
    }

    // Only joins the names and creates nothing. Each test uses file names of its own, so that one
    // test's output is not taken for another's.
    QString path(const QString& name) const { return QDir(testmain::scratchDir()).filePath(name); }

    MemoryPipeline rows{{"CHAVE", "VALOR", "DESCRICAO_ERRO"}, "Q_Relatorio"};
    Report report;
};

TEST_F(PdfReport, FileHoldsEveryPageWithItsTextsAndEmbeddedFonts)
{
    const QString file = path("lista.pdf");
    report.setDeviceType(QStringLiteral("PDFFile"));
    report.setOutputFileName(file);
    report.print();

    const int pages = report.document()->pageCount();
    // At least three pages, so the first and the last have others between them and the page number
    // is tested beyond a single break.
    ASSERT_GE(pages, 3);
    EXPECT_EQ(pdfInfo(file, "Pages"), QString::number(pages));
    // A4 in points: 210 / 25.4 * 72 is about 595 and 297 / 25.4 * 72 about 842. Only the start is
    // compared, as pdfinfo adds the unit after it.
    EXPECT_TRUE(pdfInfo(file, "Page size").startsWith("595 x 842")) << pdfInfo(file, "Page size").toStdString();
    EXPECT_EQ(pdfInfo(file, "Title"), QStringLiteral("Inconsistências"));

    const QString first = pdfText(file, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("Relação Inconsistências Contabilização")));
    EXPECT_TRUE(first.contains(QStringLiteral("1.234,50")));
    EXPECT_TRUE(first.contains(QStringLiteral("Lançamento 10 sem conta contábil.")));
    EXPECT_TRUE(first.contains(QStringLiteral("14/12/2026")));
    EXPECT_TRUE(first.contains(QStringLiteral("Página 1 de %1").arg(pages)));
    const QString last = pdfText(file, pages);
    EXPECT_TRUE(last.contains(QStringLiteral("185.175,00")));  // row 150
    EXPECT_TRUE(last.contains(QStringLiteral("Página %1 de %1").arg(pages)));

    // pdffonts begins with a heading and a line of dashes, which mid(2) drops; the filter removes
    // the blank line at the end.
    const QStringList fonts = run("pdffonts", {file}).split('\n').mid(2).filter(QRegularExpression("\\S"));
    ASSERT_FALSE(fonts.isEmpty());
    QStringList names;
    for (const QString& line : fonts) {
        // name, type (may hold a blank), encoding, emb, sub, uni, object, ID
        const QStringList cols = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 8) << line.toStdString();
        names << cols.first();
        // Counted from the end because the type may take two columns. The last five are emb, sub,
        // uni and the two numbers of the object ID, so emb is index 3 of 8 columns, or 4 of 9.
        EXPECT_EQ(cols.at(cols.size() - 5), QStringLiteral("yes")) << "not embedded: " << line.toStdString();
    }
    // The definition asks for Arial and Verdana, and the file holds the fonts that stand in for
    // them here. The search is for a part of the name, as embedded subsets carry a prefix.
    EXPECT_TRUE(names.join(' ').contains("LiberationSans-Bold")) << names.join(' ').toStdString();
    EXPECT_TRUE(names.join(' ').contains("DejaVuSans")) << names.join(' ').toStdString();
}

TEST_F(PdfReport, LandscapePagesComeOutLandscape)
{
    // Replaces the whole page setup, so it has to come before prepare(), which lays the pages out
    // by it.
    report.definition().page() = PageSetup::a4Landscape();
    const QString file = path("paisagem.pdf");
    printToPdf(*report.prepare(), file);
    EXPECT_TRUE(pdfInfo(file, "Page size").startsWith("842 x 595")) << pdfInfo(file, "Page size").toStdString();
}

TEST_F(PdfReport, UnwritablePathOrMissingNameIsAnError)
{
    report.setDeviceType(Report::DeviceType::PDFFile);
    // No output name has been set yet, so this fails for the missing name; the next one fails
    // because the folder does not exist.
    EXPECT_THROW(report.print(), ReportError);
    report.setOutputFileName(QStringLiteral("/nao/existe/pasta/lista.pdf"));
    EXPECT_THROW(report.print(), ReportError);
    // The overload that takes text rejects a name it does not know at once, without waiting for
    // print().
    EXPECT_THROW(report.setDeviceType(QStringLiteral("Fax")), ReportError);
}

TEST_F(PdfReport, PrinterGetsThePageRangeAsked)
{
    const QString file = path("intervalo.pdf");
    const auto doc = report.prepare();
    // With the PDF format QPrinter writes to a file, so the printer path can be checked without a
    // real printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // The range counts from 1 and includes both ends, so 2 to 3 gives two pages. The first page of
    // the file is page 2 of the document and still shows the full page count.
    printToPrinter(*doc, printer, 2, 3);
    EXPECT_EQ(pdfInfo(file, "Pages"), QStringLiteral("2"));
    EXPECT_TRUE(pdfText(file, 1).contains(QStringLiteral("Página 2 de %1").arg(doc->pageCount())));
}

TEST_F(PdfReport, PrinterWithoutHookAsksThroughTheDialogServiceAndMayPrintToAPdfFile)
{
    const QString file = path("impressora.pdf");
    report.setDeviceType(Report::DeviceType::Printer);
    report.setAllowPrintToFile(true);
    report.setOutputFileName(file);
    {
        // Answers the dialog with Cancel. The inner block ends its life before the script that
        // accepts is set up.
        tapp::ScriptedDialogs cancel([](const tapp::DialogRequest&) { return int(tapp::mbCancel); });
        // Drops requests from earlier tests, so that the single entry expected below is the one
        // this print() makes.
        tapp::Dialogs::instance().clearHistory();
        report.print();
        ASSERT_EQ(tapp::Dialogs::instance().history().size(), 1u);
        EXPECT_EQ(tapp::Dialogs::instance().history()[0].kind, tapp::DialogRequest::Print);
        // The output file name is offered as the text of the request, and after Cancel nothing may
        // have been written to it.
        EXPECT_EQ(tapp::Dialogs::instance().history()[0].text, file);
        EXPECT_FALSE(QFile::exists(file));
    }
    tapp::ScriptedDialogs accept([](const tapp::DialogRequest&) { return int(tapp::mbOK); });
    // The same report prints again, this time confirmed, and the result goes to the file name set
    // above.
    report.print();
    EXPECT_EQ(pdfInfo(file, "Pages"), QString::number(report.document()->pageCount()));
}

TEST_F(PdfReport, DevicesHandTheDocumentToTheirHooks)
{
    int printed = 0;
    std::shared_ptr<const Document> shown;
    // With a hook set, the Printer device calls it instead of asking through a dialog. Comparing
    // addresses shows that the hook gets the report's own document and not a copy.
    report.setPrintHook([&](Report& r, const Document& d) {
        ++printed;
        EXPECT_EQ(&d, r.document().get());
    });
    report.setScreenHook([&](std::shared_ptr<const Document> d) { shown = std::move(d); });

    report.setDeviceType(QStringLiteral("Printer"));
    report.print();
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(shown, nullptr);

    report.setDeviceType(QStringLiteral("Screen"));
    report.print();
    ASSERT_NE(shown, nullptr);
    // Compares the pointers: the screen shares ownership of the very document the report keeps.
    EXPECT_EQ(shown, report.document());
    EXPECT_EQ(printed, 1);

    // A viewer's print reuses the document on screen: no new layout.
    report.send(Report::DeviceType::Printer);
    EXPECT_EQ(printed, 2);
    // The same pointer as before the print; a new layout would have put another document in the
    // report.
    EXPECT_EQ(shown, report.document());
}

// A layout that hands its pages on holds only the page it is on and the one
// being finished, however long the report: a PDF of thousands of pages is
// written in bounded memory. A report that shows the page count holds its
// pages until the count is known. The pages handed on are the held layout's.
TEST_F(PdfReport, LayoutHandsFinishedPagesOnAndDropsThem)
{
    const struct {
        SystemValue pages;
        bool streams;
    } cases[] = {{SystemValue::PageNumber, true}, {SystemValue::PageNofM, false}};
    const QDateTime printTime(QDate(2026, 12, 14), QTime(10, 30));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.streams ? "page number" : "page N of M");
        Report held;
        // Both reports read the same rows and get the same definition and print time, so their
        // pages can differ only through the way they are laid out.
        define(held, c.pages);
        held.setPrintTime(printTime);
        const auto whole = held.prepare();
        ASSERT_GE(whole->pageCount(), 3);

        Report streamed;
        define(streamed, c.pages);
        Paginator paginator(streamed.definition());
        paginator.setPrintTime(printTime);
        std::vector<std::vector<QString>> texts;
        std::vector<size_t> rules;
        int mostHeld = 0;
        // Called for each finished page, which is dropped afterwards. Its texts and number of
        // rules are therefore copied out here and not read later through a reference.
        paginator.setPageSink([&](const Document& document, const Page& page) {
            mostHeld = std::max(mostHeld, document.heldPageCount());
            texts.push_back(page.allTexts());
            rules.push_back(page.lines.size());
        });
        // What comes back still knows the number of pages but holds none of them, so asking for
        // page 0 throws.
        const Document rest = paginator.run();

        EXPECT_EQ(rest.pageCount(), whole->pageCount());
        EXPECT_EQ(rest.heldPageCount(), 0);
        EXPECT_FALSE(rest.holdsAllPages());
        EXPECT_THROW(rest.page(0), std::out_of_range);
        // Two when pages stream: the one in progress and the one being finished. With "N of M" the
        // first page cannot be completed before the last is laid out, so all are held at once.
        EXPECT_EQ(mostHeld, c.streams ? 2 : whole->pageCount());
        // Stops the test on a different count, as the loop below indexes both vectors by the page
        // number of the held document.
        ASSERT_EQ(texts.size(), static_cast<size_t>(whole->pageCount()));
        for (int i = 0; i < whole->pageCount(); ++i) {
            EXPECT_EQ(texts[static_cast<size_t>(i)], whole->page(i).allTexts()) << "page " << i + 1;
            EXPECT_EQ(rules[static_cast<size_t>(i)], whole->page(i).lines.size()) << "page " << i + 1;
        }
    }
}

// print() to a PDF file as laid out writes the pages as they come: the report
// keeps a document that counts them and holds none, and the file is the one
// the held document gives. A viewer shown afterwards gets a whole layout.
TEST_F(PdfReport, PrintToPdfWritesPagesAsLaidOutAndMatchesTheHeldDocument)
{
    for (SystemValue pages : {SystemValue::PageNumber, SystemValue::PageNofM}) {
        SCOPED_TRACE(pages == SystemValue::PageNumber ? "page number" : "page N of M");
        Report r;
        define(r, pages);
        r.setPrintTime(QDateTime(QDate(2026, 12, 14), QTime(10, 30)));
        const QString streamedFile = path("streamed.pdf");
        r.setDeviceType(Report::DeviceType::PDFFile);
        r.setOutputFileName(streamedFile);
        // Has to be set before print(), which decides there whether the pages are kept.
        r.setPdfAsLaidOut(true);
        r.print();
        // A shared pointer of its own, so the page count stays readable after send() gives the
        // report another document.
        const auto counted = r.document();
        ASSERT_NE(counted, nullptr);
        EXPECT_EQ(counted->heldPageCount(), 0);
        EXPECT_FALSE(r.documentPending());
        ASSERT_GE(counted->pageCount(), 3);
        EXPECT_EQ(pdfInfo(streamedFile, "Pages"), QString::number(counted->pageCount()));

        std::shared_ptr<const Document> shown;
        r.setScreenHook([&](std::shared_ptr<const Document> d) { shown = std::move(d); });
        // The document that only counts its pages cannot be shown, so this makes a new layout,
        // which must come to the same number of pages.
        r.send(Report::DeviceType::Screen);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->holdsAllPages());
        EXPECT_EQ(shown->heldPageCount(), counted->pageCount());

        const QString heldFile = path("held.pdf");
        // A second name keeps the streamed file for comparison. Texts and titles are compared and
        // not bytes, since a PDF also records when it was created.
        r.setOutputFileName(heldFile);
        r.send(Report::DeviceType::PDFFile);
        EXPECT_EQ(pdfText(streamedFile), pdfText(heldFile));
        EXPECT_EQ(pdfInfo(streamedFile, "Title"), pdfInfo(heldFile, "Title"));

        // Without the option the report keeps what it printed.
        Report kept;
        define(kept, pages);
        kept.setDeviceType(Report::DeviceType::PDFFile);
        kept.setOutputFileName(path("kept.pdf"));
        kept.print();
        ASSERT_NE(kept.document(), nullptr);
        EXPECT_TRUE(kept.document()->holdsAllPages());
        EXPECT_EQ(kept.document()->heldPageCount(), counted->pageCount());
    }
}

} // namespace
