// The module language reaches Qt's own texts (context menus, print dialog) and
// the date fields' calendars, and the installation's translation file of the
// built-in control texts is read in its own order and applied.
#include "data/U_Datamodule_Library.h"
#include "main/TestMain.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/lang/LangTable.h"
#include "platform/lang/QtTranslations.h"
#include "reporting/JanelaCampoData.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The texts of a line edit's own context menu.
QStringList contextMenuTexts()
{
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* a : menu->actions()) {
        if (!a->isSeparator())
            texts << a->text().section(QLatin1Char('\t'), 0, 0);
    }
    return texts;
}

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(testmain::scratchDir()).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

struct LanguageCase {
    int language;
    QString paste;        // the context menu's Paste
    QString printButton;  // the print dialog's title
    QString january;      // the calendar's first month
};

const std::vector<LanguageCase> kLanguages = {
    {1, "C&olar", "Imprimir", "janeiro"},
    {2, "&Pegar", "Imprimir", "enero"},
    {3, "&Paste", "Print", "January"},
    {1, "C&olar", "Imprimir", "janeiro"},  // and back again
};

TEST(QtTranslations, QtTextsFollowTheModuleLanguage)
{
    tlang::LangDispatcher dispatcher;
    {
        tlang::QtTranslations translations(&dispatcher);
        for (const LanguageCase& c : kLanguages) {
            SCOPED_TRACE(c.language);
            dispatcher.setActiveLanguage(c.language);
            EXPECT_EQ(c.language == 3, translations.catalogue().isEmpty()) << translations.catalogue().toStdString();
            EXPECT_TRUE(contextMenuTexts().contains(c.paste)) << contextMenuTexts().join(" | ").toStdString();
            QPrinter printer;
            QPrintDialog dialog(&printer);
            EXPECT_EQ(c.printButton, dialog.windowTitle());
        }
    }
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
    campo->AbrirCalendario();
    QCalendarWidget* calendario = campo->calendario();
    ASSERT_NE(nullptr, calendario);
    for (const LanguageCase& c : kLanguages) {
        SCOPED_TRACE(c.language);
        dispatcher.setActiveLanguage(c.language);
        EXPECT_EQ(c.january, calendario->locale().standaloneMonthName(1));
        auto* mes = calendario->findChild<QToolButton*>("qt_calendar_monthbutton");
        ASSERT_NE(nullptr, mes);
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
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        dispatcher.setActiveLanguage(language);
        const QStringList menu = contextMenuTexts();
        EXPECT_TRUE(menu.contains("&Paste (file)")) << menu.join(" | ").toStdString();
        EXPECT_TRUE(menu.contains("Select everything (file)")) << "a text of its own context";
        // Texts the file leaves out come from Qt's catalogue of the language.
        EXPECT_TRUE(menu.contains("&Copiar"));
        EXPECT_FALSE(menu.contains("never for a line edit"));
    }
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
    EXPECT_FALSE(modulo.CarregarTraducao(QDir(testmain::scratchDir()).filePath("absent.ini")));
    EXPECT_TRUE(contextMenuTexts().contains("&Pegar")) << "a missing file leaves Qt's texts";
}

TEST(Localizer, ReleasingTheDataModuleTakesItsTextsAway)
{
    {
        TDataModule_Library modulo;
        ASSERT_TRUE(modulo.CarregarTraducao(writeFile("release.ini", kThreeLanguages)));
    }
    EXPECT_TRUE(contextMenuTexts().contains("&Paste"));
}

} // namespace
