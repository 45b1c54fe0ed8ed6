// The host program's start-up, run in this process the way main() runs it:
// started from a desktop, an error must reach the person in a message box,
// not only standard error.
#include "HostDatabase.h"
#include "HostPlugin.h"
#include "HostProgram.h"
#include "HostWindow.h"

#include "main/TestMain.h"
#include "platform/app/Dialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

struct Caso {
    const char* caso;
    HostOptions opcoes;
    QString mensagem;  // what the message names
};

HostOptions ComBanco(const QString& arquivo)
{
    HostOptions o;
    o.db = arquivo;
    return o;
}

HostOptions ComServidor(const QString& url)
{
    HostOptions o;
    o.server = url;
    return o;
}

TEST(HostStartup, ErrorsAreShownInAMessageBoxWhenThereIsADisplay)
{
    const QString ausente = QDir(testmain::scratchDir()).filePath(QStringLiteral("nao-existe.db"));
    // Port 1 on the loopback: nothing listens there, as with a server that is down.
    const Caso casos[] = {
        {"missing database file", ComBanco(ausente), ausente},
        {"server down", ComServidor(QStringLiteral("postgresql://clerk@127.0.0.1:1/plant")), QStringLiteral("127.0.0.1")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const bool tela : {true, false}) {
            SCOPED_TRACE(tela ? "with a display" : "without a display");
            tapp::ScriptedDialogs ok([](const tapp::DialogRequest&) { return int(tapp::mbOK); });
            EXPECT_EQ(HostProgram(c.opcoes, tela).run(), 1);
            const auto& pedidos = tapp::Dialogs::instance().history();
            ASSERT_EQ(pedidos.size(), tela ? 1u : 0u);
            if (tela) {
                EXPECT_EQ(pedidos[0].kind, tapp::DialogRequest::Message);
                EXPECT_EQ(pedidos[0].type, tapp::MsgType::Error);
                EXPECT_EQ(pedidos[0].caption, QStringLiteral("rmhost"));
                EXPECT_TRUE(pedidos[0].text.contains(c.mensagem)) << pedidos[0].text.toStdString();
            }
        }
    }
}

// The language box shows the language the host started the module in.
TEST(HostWindowLanguage, TheLanguageBoxShowsTheLanguageGivenAtStart)
{
    HostPlugin plugin;
    HostDatabase database;
    for (const auto& [idioma, texto] : {std::pair{1, "1 - Português"}, std::pair{2, "2 - Español"}, std::pair{3, "3 - English"}}) {
        HostWindow janela(plugin, database, QStringLiteral("plant"), idioma);
        const auto* caixa = janela.findChild<QComboBox*>(QStringLiteral("language"));
        ASSERT_NE(caixa, nullptr);
        EXPECT_EQ(caixa->currentText(), QString::fromUtf8(texto));
    }
}

// No path of the build is compiled in: the module is looked for beside the
// platform library, which is the build folder here and the private library
// folder once installed (the package test checks that side).
TEST(HostStartup, TheModuleIsFoundBesideThePlatformLibrary)
{
    const QByteArray saved = qgetenv("RMREPORT_PLUGIN");
    qunsetenv("RMREPORT_PLUGIN");
    const QFileInfo found(HostPlugin::defaultPath());
    if (!saved.isNull())
        qputenv("RMREPORT_PLUGIN", saved);
    EXPECT_EQ(found.canonicalFilePath(), QFileInfo(QStringLiteral(RM_PLUGIN_PATH)).canonicalFilePath()) << found.filePath().toStdString();
}

} // namespace
