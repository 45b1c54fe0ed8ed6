// The module language reaches Qt's own texts (context menus, print dialog) and
// the date fields' calendars, and the installation's translation file of the
// built-in control texts is read in its own order and applied.
#include "data/U_Datamodule_Library.h"
#include "main/TestMain.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/lang/LangTable.h"
#include "platform/app/Dialogs.h"
#include "platform/lang/QtTranslations.h"
#include "reporting/JanelaCampoData.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QTreeView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The texts of a line edit's own context menu.
QStringList contextMenuTexts()
{
    QLineEdit edit;
    // The caller owns the menu that createStandardContextMenu() returns, hence the unique_ptr.
    // Both the edit and its menu are built anew on each call, so the texts are translated at that
    // moment and show whichever translators are installed then.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* a : menu->actions()) {
        // Qt may append the shortcut to a menu text after a tab, so a text like "&Paste\tCtrl+V"
        // is cut down to "&Paste". The mnemonic mark stays, and expected texts must include it.
        if (!a->isSeparator())
            texts << a->text().section(QLatin1Char('\t'), 0, 0);
    }
    return texts;
}

// Writes the bytes below the scratch directory and returns the full path, replacing a file of the
// same name. The name may contain subfolders, but these must exist already because opening a QFile
// creates none. A failure is recorded against the running test and the path is returned all the
// same, so the caller carries on. The file is closed when f goes out of scope, before the caller
// reads it.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(testmain::scratchDir()).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// One step of a language switch with the texts expected after it. The texts are compared whole,
// mnemonic marks included.
struct LanguageCase {
    int language;
    QString paste;        // the context menu's Paste
    QString printButton;  // the print dialog's title
    QString january;      // the calendar's first month
};

// The order matters, since the tests walk this table with one dispatcher. Portuguese comes a
// second time at the end to show that the texts of the languages in between are replaced and do
// not linger.
const std::vector<LanguageCase> kLanguages = {
    {1, "C&olar", "Imprimir", "janeiro"},
    {2, "&Pegar", "Imprimir", "enero"},
    {3, "&Paste", "Print", "January"},
    {1, "C&olar", "Imprimir", "janeiro"},  // and back again
};

TEST(QtTranslations, QtTextsFollowTheModuleLanguage)
{
    // The dispatcher stands outside the inner block, so it outlives the translations that were
    // given its address. The last check of the test then runs with the translations gone and the
    // dispatcher still set to Portuguese.
    tlang::LangDispatcher dispatcher;
    {
        tlang::QtTranslations translations(&dispatcher);
        for (const LanguageCase& c : kLanguages) {
            SCOPED_TRACE(c.language);
            dispatcher.setActiveLanguage(c.language);
            // English is the language Qt's source texts are written in, so its catalogue must be
            // empty, while the other languages must name one. The comparison covers both
            // directions.
            EXPECT_EQ(c.language == 3, translations.catalogue().isEmpty()) << translations.catalogue().toStdString();
            EXPECT_TRUE(contextMenuTexts().contains(c.paste)) << contextMenuTexts().join(" | ").toStdString();
            // The dialog is constructed after the switch and never shown; its title is set on
            // construction, which is enough to tell the language.
            QPrinter printer;
            QPrintDialog dialog(&printer);
            EXPECT_EQ(c.printButton, dialog.windowTitle());
        }
    }
    // With the translations destroyed Qt falls back to its source text, although the last language
    // set was Portuguese.
    EXPECT_TRUE(contextMenuTexts().contains("&Paste")) << "nothing stays installed";
}

TEST(QtTranslations, DateFieldCalendarNamesMonthsAndDaysInTheWindowsLanguage)
{
    tlang::LangDispatcher dispatcher;
    QWidget window;
    window.setObjectName("F_Janela");
    tlang::LangTable table(&window);
    table.follow(&dispatcher);
    auto* campo = new TCampoData(&window);
    campo->SetDate(QDate(2026, 1, 15));
    // The calendar is opened once, before the loop, and the same widget then goes through every
    // switch. This checks that an open calendar is updated, not merely that a new one starts out
    // in the right language.
    campo->AbrirCalendario();
    QCalendarWidget* calendario = campo->calendario();
    ASSERT_NE(nullptr, calendario);
    for (const LanguageCase& c : kLanguages) {
        SCOPED_TRACE(c.language);
        dispatcher.setActiveLanguage(c.language);
        EXPECT_EQ(c.january, calendario->locale().standaloneMonthName(1));
        // This is the object name Qt gives the month button inside QCalendarWidget. It is an
        // internal name and not part of Qt's interface, so the pointer is checked before use.
        auto* mes = calendario->findChild<QToolButton*>("qt_calendar_monthbutton");
        ASSERT_NE(nullptr, mes);
        // The field was set to 15 January 2026, so the calendar stands on month 1 and its button
        // must carry that month's name. The check above covers the locale; this one covers what
        // the widget really displays.
        EXPECT_EQ(calendario->locale().standaloneMonthName(1), mes->text());
    }
    calendario->hide();
}

// Three languages whose file order (Português, English, Español) differs from
// the alphabetical one (English, Español, Português): the second language of
// the file is English, the second alphabetically would be Español.
const QByteArray kThreeLanguages = R"([Português]
&Paste=C&olar (arquivo)
Select All=Selecionar tudo (arquivo)

; the language the module uses
[English]
&Paste=&Paste (file)
QLineEdit::Select All=Select everything (file)
QCalendarWidget::Select All=never for a line edit

[Español]
&Paste=&Pegar (archivo)
)";

TEST(Localizer, TheSecondLanguageInFileOrderIsUsed)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList languages;
        QString language;
    };
    // The rows cover the choice of language and the reading of bytes. With three sections the
    // second one is used, and with one section that one is used. In the cp1252 row single bytes
    // must come back as accented letters, such as \xea as "ê". In the last row the byte order mark
    // must not become part of the first line, or its section would be missed.
    const std::vector<Case> cases = {
        {"three.ini", kThreeLanguages, {"Português", "English", "Español"}, "English"},
        {"one.ini", "[Español]\n&Paste=&Pegar\n", {"Español"}, "Español"},
        {"cp1252.ini", QByteArray("[Portugu\xeas]\nx=a\n[Espa\xf1ol]\nx=b\n"), {"Português", "Español"}, "Español"},
        {"bom.ini", QByteArray("\xef\xbb\xbf[Sí]\nx=y\n"), {"Sí"}, "Sí"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TcxLocalizer localizer;
        ASSERT_TRUE(localizer.loadFromFile(writeFile(c.name, c.bytes)));
        EXPECT_TRUE(localizer.active());
        EXPECT_EQ(c.languages, localizer.languages());
        EXPECT_EQ(c.language, localizer.language());
    }
    // Neither an empty file nor one with an entry but no section offers a language, so loading
    // reports failure and the localizer stays inactive. Both rounds write the same file name, the
    // second replacing the first.
    for (const QByteArray& none : {QByteArray(), QByteArray("x=y\n; no section\n")}) {
        TcxLocalizer localizer;
        EXPECT_FALSE(localizer.loadFromFile(writeFile("none.ini", none)));
        EXPECT_FALSE(localizer.active());
    }
    TcxLocalizer missing;
    EXPECT_FALSE(missing.loadFromFile(QDir(testmain::scratchDir()).filePath("absent.ini")));
}

TEST(Localizer, LoadedTextsReachTheControlsInFrontOfQtsCatalogue)
{
    tlang::LangDispatcher dispatcher;
    tlang::QtTranslations translations(&dispatcher);
    TcxLocalizer localizer;
    ASSERT_TRUE(localizer.loadFromFile(writeFile("applied.ini", kThreeLanguages)));
    translations.setOverride(&localizer);
    // The file's English texts are expected under both module languages, because the file's
    // language is picked by its order and not by the dispatcher. The same "&Copiar" serves both
    // rounds, as Portuguese and Spanish share that text.
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        dispatcher.setActiveLanguage(language);
        const QStringList menu = contextMenuTexts();
        EXPECT_TRUE(menu.contains("&Paste (file)")) << menu.join(" | ").toStdString();
        // The key in the file is "QLineEdit::Select All", so the entry is bound to one context.
        // The entry for QCalendarWidget has the same source text and must not turn up in this
        // menu.
        EXPECT_TRUE(menu.contains("Select everything (file)")) << "a text of its own context";
        // Texts the file leaves out come from Qt's catalogue of the language.
        EXPECT_TRUE(menu.contains("&Copiar"));
        EXPECT_FALSE(menu.contains("never for a line edit"));
    }
    // The override is removed while the localizer still exists. The localizer is declared after
    // the translations and is therefore destroyed before them. The loop ended on language 2, so
    // the menu returns to the Spanish catalogue text.
    translations.setOverride(nullptr);
    EXPECT_TRUE(contextMenuTexts().contains("&Pegar"));
}

TEST(Localizer, TheDataModuleAppliesItsFile)
{
    TDataModule_Library modulo;
    EXPECT_FALSE(modulo.cxLocalizer.active()) << "no file beside the test program";
    EXPECT_TRUE(contextMenuTexts().contains("C&olar")) << "Portuguese until the host says otherwise";
    ASSERT_TRUE(modulo.CarregarTraducao(writeFile("modulo.ini", kThreeLanguages)));
    EXPECT_EQ(QString("English"), modulo.cxLocalizer.language());
    EXPECT_TRUE(contextMenuTexts().contains("&Paste (file)"));
    modulo.siLangDispatcher_Main->setActiveLanguage(2);
    EXPECT_TRUE(contextMenuTexts().contains("&Paste (file)")) << "the file stays in front after a switch";
    EXPECT_TRUE(contextMenuTexts().contains("Cor&tar"));
    // A failed load does not keep the texts loaded before it. The module language is still 2, so
    // "&Pegar" replaces the "&Paste (file)" seen a few lines earlier.
    EXPECT_FALSE(modulo.CarregarTraducao(QDir(testmain::scratchDir()).filePath("absent.ini")));
    EXPECT_TRUE(contextMenuTexts().contains("&Pegar")) << "a missing file leaves Qt's texts";
}

TEST(Localizer, ReleasingTheDataModuleTakesItsTextsAway)
{
    {
        TDataModule_Library modulo;
        ASSERT_TRUE(modulo.CarregarTraducao(writeFile("release.ini", kThreeLanguages)));
    }
    // contains() compares whole list entries, so a leftover "&Paste (file)" would not satisfy
    // this. Only Qt's own source text does, which shows that both the file's texts and the
    // Portuguese catalogue are gone.
    EXPECT_TRUE(contextMenuTexts().contains("&Paste"));
}

// ---- Every box and dialog the module shows ------------------------------------

// Whatever a clerk can read in a window: its title, its buttons, labels,
// group titles, tabs, list entries, column titles and the cells of its
// views (the save dialog's kinds and dates).
QStringList readableTexts(QWidget* window)
{
    QStringList texts{window->windowTitle()};
    // findChildren() searches the whole tree and also returns hidden widgets, so texts on tabs not
    // in front are read as well. Each widget goes into the first branch that matches its type, and
    // types without a branch add nothing.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            texts << l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            texts << g->title();
        else if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
            const QAbstractItemModel* m = v->model();
            if (!m)
                continue;
            // Rows and columns are counted below the view's root index. In the save dialog that
            // root is the folder on display, whereas an invalid index would address the top of the
            // file system model.
            for (int c = 0; c < m->columnCount(v->rootIndex()); ++c) {
                texts << m->headerData(c, Qt::Horizontal).toString();
                for (int r = 0; r < m->rowCount(v->rootIndex()); ++r)
                    texts << m->index(r, c, v->rootIndex()).data().toString();
            }
        }
    }
    return texts;
}

// The words of a text, mnemonic marks and punctuation gone.
QSet<QString> wordsOf(const QStringList& texts)
{
    // A word is a run of at least two letters of any script, so digits, punctuation and single
    // letters drop out. The mnemonic mark must go first: "C&olar" would otherwise break into "C",
    // which is too short, and "olar", which is no word.
    static const QRegularExpression word(QStringLiteral("[\\p{L}]{2,}"));
    QSet<QString> words;
    for (QString t : texts) {
        t.remove(QLatin1Char('&'));
        for (auto it = word.globalMatch(t); it.hasNext();)
            words.insert(it.next().captured());
    }
    return words;
}

// Runs show() (which opens a modal window) and reads the window once its loop
// runs, then closes it.
QStringList textsOfModal(const std::function<void()>& show, const QString& picture = QString())
{
    QStringList texts;
    bool seen = false;
    std::function<void()> look;
    // The function reschedules itself every 20 ms until a modal window is active. It captures
    // itself and the results by reference, so show() must open a modal window and must not return
    // before that window has closed; otherwise a pending call would reach locals that no longer
    // exist.
    look = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            QTimer::singleShot(20, look);
            return;
        }
        // Let the save dialog's folder model read the folder.
        QTest::qWait(300);
        seen = true;
        texts = readableTexts(modal);
        const QString folder = qEnvironmentVariable("RM_SCREENSHOT_DIR");
        if (!folder.isEmpty() && !picture.isEmpty())
            modal->grab().save(QDir(folder).filePath(picture + QStringLiteral(".png")));
        // Rejecting a dialog ends its exec() as a cancel would, so show() returns to the caller
        // without a choice having been made. A modal window that is no dialog is just closed.
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->close();
    };
    // The first look has to be queued before show(), which blocks until the window closes. The
    // timer then fires inside the window's own event loop.
    QTimer::singleShot(0, look);
    show();
    EXPECT_TRUE(seen);
    return texts;
}

// The module's boxes and Qt's dialogs as the module opens them, in one
// language.
QStringList textsOfEveryBox(int language, const QString& folder)
{
    // Dialogs is one instance shared by the whole program, so the language set here would carry
    // over into later tests. It is put back to 1 before returning.
    tapp::Dialogs& dialogs = tapp::Dialogs::instance();
    dialogs.setLanguage(language);
    QStringList texts;
    const tapp::MsgType types[] = {tapp::MsgType::Warning, tapp::MsgType::Error, tapp::MsgType::Information,
                                   tapp::MsgType::Confirmation};
    const tapp::MsgButtons buttons[] = {tapp::mbYes | tapp::mbNo, tapp::mbOK | tapp::mbCancel, tapp::mbOK,
                                        tapp::mbAbort | tapp::mbRetry | tapp::mbIgnore};
    const QString lang = QString::number(language);
    // Each of the four types is combined with each of the four button sets, which gives sixteen
    // boxes. That way every title and every button text appears at least once.
    for (const tapp::MsgType type : types) {
        for (const tapp::MsgButtons b : buttons) {
            // Of the sixteen boxes just the Yes/No confirmation gets a picture name. The others
            // pass an empty name, for which textsOfModal() saves no image.
            const QString picture = b == (tapp::mbYes | tapp::mbNo) && type == tapp::MsgType::Confirmation
                                        ? QStringLiteral("caixa_confirmacao_") + lang
                                        : QString();
            texts << textsOfModal([&] { dialogs.messageDlg(QStringLiteral("Excluir registro?"), type, b); }, picture);
        }
    }
    texts << textsOfModal([&] { dialogs.saveFileName(nullptr, QStringLiteral("pdf"), folder + QStringLiteral("/relatorio.pdf")); },
                          QStringLiteral("dialogo_salvar_") + lang);
    QPrinter printer;
    texts << textsOfModal([&] { dialogs.printDialog(printer, nullptr, 1, 3); }, QStringLiteral("dialogo_imprimir_") + lang);
    // The print dialog's "Properties" show this page set-up.
    texts << textsOfModal(
        [&] {
            QPageSetupDialog setup(&printer);
            setup.exec();
        },
        QStringLiteral("dialogo_pagina_") + lang);
    dialogs.setLanguage(1);
    return texts;
}

TEST(ModuleLanguage, EveryBoxAndDialogSpeaksTheModuleLanguage)
{
    ASSERT_FALSE(tapp::Dialogs::instance().hasResponder());
    const QString folder = QDir(testmain::scratchDir()).filePath(QStringLiteral("caixas"));
    // The subfolder and the file give the save dialog one row of each kind, so its type column
    // shows the word for a folder and its date column a file date. The folders must be made before
    // writeFile() is called.
    QDir().mkpath(folder + QStringLiteral("/notas"));
    writeFile(QStringLiteral("caixas/relatorio.pdf"), "%PDF-1.4\n");

    tlang::LangDispatcher dispatcher;
    tlang::QtTranslations translations(&dispatcher);
    dispatcher.setActiveLanguage(3);
    // The English run comes first and serves as the reference: its words are what must not show up
    // in the other languages. The language is set in two places, on the dispatcher for Qt's texts
    // and on the Dialogs instance for the module's own.
    const QSet<QString> english = wordsOf(textsOfEveryBox(3, folder));
    // Guards the reference itself. Were the set empty or in another language, the search for
    // untranslated words below would find nothing and pass without checking anything.
    EXPECT_TRUE(english.contains("Yes") && english.contains("Cancel") && english.contains("Warning"));
    EXPECT_TRUE(english.contains("Folder")) << "the save dialog lists the folder";

    // Words both languages write alike, and names that are no words of a language.
    const QSet<QString> shared = {"OK", "Error", "No", "PDF", "Postscript", "PostScript", "CUPS", "Letter", "Legal",
                                  "Executive", "Tabloid", "Ledger", "Folio", "Quarto", "Envelope", "Comm", "DLE",
                                  "US", "JIS", "ISO", "Prc", "Chou", "Kaku", "Hagaki", "Oufuku", "You", "Super",
                                  "Postcard", "Ledger", "Monarch", "Personal", "Statement", "Imperial", "Kai", "Fanfold",
                                  "German", "Plus", "Extra", "Rotated", "Transverse", "Custom", "Note", "Index", "Card",
                                  "Bond", "Cover", "Pa", "pdf", "bytes", "root", "Color", "Documento", "Layout",
                                  // units and standards
                                  "in", "mm", "pt", "ANSI", "PRC", "DL", "CC", "DD", "Didot", "Cicero"};
    // What the test itself shows: the message and the folder's path.
    const QSet<QString> ours =
        wordsOf({QStringLiteral("Excluir registro?"), folder, QStringLiteral("notas"), QStringLiteral("relatorio.pdf")});
    struct Case {
        int language;
        QStringList mustShow;
        QStringList neverShow;  // a catalogue's mistakes
    };
    const std::vector<Case> cases = {
        {1, {"&Sim", "&Não", "OK", "Cancelar", "Aviso", "Erro", "Confirmação", "Informação", "Pasta"}, {}},
        {2, {"&Sí", "&No", "Cancelar", "Advertencia", "Error", "Confirmación", "Información", "Carpeta"},
         {"Set de páginas:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        dispatcher.setActiveLanguage(c.language);
        const QStringList texts = textsOfEveryBox(c.language, folder);
        for (const QString& t : c.mustShow)
            EXPECT_TRUE(texts.contains(t)) << t.toStdString();
        // File dates as the module's locale writes them, never "15 Dec 2026".
        const QDateTime modified = QFileInfo(folder + QStringLiteral("/relatorio.pdf")).lastModified();
        // The expected text is built from the file's real modification time with the locale of the
        // language under test. It must match a cell of the save dialog's view exactly.
        const QString date = tlang::localeOf(c.language).toString(modified, QLocale::ShortFormat);
        EXPECT_TRUE(texts.contains(date)) << date.toStdString();
        for (const QString& t : c.neverShow)
            EXPECT_FALSE(texts.contains(t)) << t.toStdString();
        // A text counts as untranslated when one of its words also occurred in the English run and
        // is in neither exception list. In the Spanish round a leftover "Folder" would be
        // reported, "Error" passes because it is shared, and "Carpeta" passes because English
        // never showed it.
        QStringList untranslated;
        for (const QString& t : texts) {
            for (const QString& w : wordsOf({t})) {
                if (english.contains(w) && !shared.contains(w) && !ours.contains(w)) {
                    untranslated << t;
                    break;
                }
            }
        }
        // The same button or title appears in several boxes, so repeats are dropped and the rest
        // sorted to keep the failure message short and stable.
        untranslated.removeDuplicates();
        untranslated.sort();
        EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(" | ").toStdString();
    }
}

// The save dialog as a clerk meets it: each date of the folder's files shows
// whole in its column, and the dialog opens in the folder where the last
// file of its kind was saved, each kind remembering its own.
TEST(SaveDialog, ShowsWholeDatesAndOpensInTheLastFolderOfItsKind)
{
    ASSERT_FALSE(tapp::Dialogs::instance().hasResponder());
    const QString planilhas = QDir(testmain::scratchDir()).filePath(QStringLiteral("salvar/planilhas"));
    const QString relatorios = QDir(testmain::scratchDir()).filePath(QStringLiteral("salvar/relatorios"));
    QDir().mkpath(planilhas);
    QDir().mkpath(relatorios);
    writeFile(QStringLiteral("salvar/planilhas/abate de dezembro.xlsx"), "PK");
    writeFile(QStringLiteral("salvar/relatorios/resumo.pdf"), "%PDF-1.4\n");

    // Opens the dialog, looks at it, then saves `arquivo` (or cancels).
    const auto salvar = [](const QString& sufixo, const QString& arquivo, const QString& retrato,
                           const std::function<void(QFileDialog&)>& olhar) {
        bool visto = false;
        std::function<void()> quando;
        // Polls like textsOfModal(), but waits for a QFileDialog in particular. This requires Qt's
        // own dialog, since a native one would not show up as the active modal widget with
        // children to search.
        quando = [&] {
            auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialogo) {
                QTimer::singleShot(20, quando);
                return;
            }
            QTest::qWait(400);  // the folder's files are read in the background
            visto = true;
            // The caller's look comes before anything is changed, so it sees the folder in which
            // the dialog opened by itself.
            olhar(*dialogo);
            const QString pasta = qEnvironmentVariable("RM_SCREENSHOT_DIR");
            if (!pasta.isEmpty() && !retrato.isEmpty())
                dialogo->grab().save(QDir(pasta).filePath(retrato + QStringLiteral(".png")));
            if (arquivo.isEmpty()) {
                dialogo->reject();
            } else {
                // As a clerk does: the folder, then the name typed.
                dialogo->setDirectory(QFileInfo(arquivo).path());
                // "fileNameEdit" is the object name Qt uses inside its file dialog. The field
                // receives the bare file name, which is why the folder has to be set first.
                auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(nome, nullptr);
                nome->setText(QFileInfo(arquivo).fileName());
                // accept() is protected in QFileDialog but public in QDialog, so the call goes
                // through the base class. It is virtual, so the file dialog's own version still
                // runs.
                static_cast<QDialog*>(dialogo)->accept();
            }
        };
        QTimer::singleShot(0, quando);
        // The suggested name, such as "novo.xlsx", carries no folder. Where the dialog opens is
        // therefore decided by what was saved before and not by this call.
        const QString escolhido = tapp::Dialogs::instance().saveFileName(nullptr, sufixo, QStringLiteral("novo.") + sufixo);
        EXPECT_TRUE(visto);
        return escolhido;
    };

    // These two saves set up the rest of the test: spreadsheets go to one folder, then PDFs to
    // another. The order matters, because the next xlsx dialog must ignore the PDF folder although
    // it was used last.
    EXPECT_EQ(salvar(QStringLiteral("xlsx"), planilhas + QStringLiteral("/a.xlsx"), QString(), [](QFileDialog&) {}),
              planilhas + QStringLiteral("/a.xlsx"));
    EXPECT_EQ(salvar(QStringLiteral("pdf"), relatorios + QStringLiteral("/b.pdf"), QString(), [](QFileDialog&) {}),
              relatorios + QStringLiteral("/b.pdf"));
    salvar(QStringLiteral("xlsx"), QString(), QStringLiteral("dialogo_salvar_pasta"), [&](QFileDialog& d) {
        // Canonical paths resolve symbolic links, so two spellings of the same folder compare
        // equal.
        EXPECT_EQ(QDir(d.directory()).canonicalPath(), QDir(planilhas).canonicalPath());
        // Columns exist in the detail view only, so the dialog is switched to it and given a
        // moment to lay itself out before widths are measured.
        d.setViewMode(QFileDialog::Detail);
        QTest::qWait(100);
        auto* vista = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(vista, nullptr);
        const QModelIndex raiz = vista->rootIndex();
        // Without this check an empty folder would skip the loop and the test would pass without
        // having looked at a date.
        ASSERT_GT(vista->model()->rowCount(raiz), 0);
        for (int r = 0; r < vista->model()->rowCount(raiz); ++r) {
            const QString data = vista->model()->index(r, 3, raiz).data().toString();
            SCOPED_TRACE(data.toStdString());
            EXPECT_FALSE(data.isEmpty());
            // Column 3 holds the modification date. The column must exceed the text's width by at
            // least 8 pixels, so a date 110 pixels wide needs a column of 118 or more.
            EXPECT_GE(vista->columnWidth(3), vista->fontMetrics().horizontalAdvance(data) + 8);
        }
    });
    salvar(QStringLiteral("pdf"), QString(), QString(), [&](QFileDialog& d) {
        EXPECT_EQ(QDir(d.directory()).canonicalPath(), QDir(relatorios).canonicalPath());
    });
}

// A box opens centred over the window it belongs to, also when no window is
// active (a box raised right after a progress window closed).
TEST(MessageBoxes, OpenCentredOverTheWindowTheyBelongTo)
{
    ASSERT_FALSE(tapp::Dialogs::instance().hasResponder());
    QWidget janela;
    janela.setWindowTitle(QStringLiteral("Reporting Matéria-Prima"));
    janela.setGeometry(30, 40, 640, 420);
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    for (const bool ativa : {true, false}) {
        SCOPED_TRACE(ativa ? "the window is active" : "no window is active");
        if (ativa) {
            janela.activateWindow();
            QTest::qWaitForWindowActive(&janela);
        } else {
            // Clears the application's active window while janela stays visible, so the box has to
            // find the window it belongs to in some other way.
            QApplication::setActiveWindow(nullptr);
        }
        // Starts at (0, 0). If no box were ever measured, the distance to a window centred near
        // (349, 249) would be about 598 and the check below would fail.
        QPoint centro;
        std::function<void()> quando;
        quando = [&] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa) {
                QTimer::singleShot(20, quando);
                return;
            }
            // The position is read while the box is still open; closing it afterwards lets
            // messageDlg() return.
            centro = caixa->geometry().center();
            caixa->close();
        };
        QTimer::singleShot(0, quando);
        tapp::Dialogs::instance().messageDlg(QStringLiteral("Há prazos sem faixa."), tapp::MsgType::Warning, tapp::mbOK);
        // The horizontal and vertical offsets are added together: 20 and 15 pass, 25 and 20 do
        // not. The margin leaves room for rounding and for small shifts by the window system.
        EXPECT_LE((centro - janela.geometry().center()).manhattanLength(), 40)
            << centro.x() << "," << centro.y() << " for a window centred at " << janela.geometry().center().x() << ","
            << janela.geometry().center().y();
    }
}

} // namespace
