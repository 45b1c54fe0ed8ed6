// Entry point shared by every test program: a real QApplication (widgets are
// driven with real events) and the pt-BR number and date formats the plant uses.
#include "TestMain.h"

#include "platform/app/FormatSettings.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {
std::unique_ptr<QTemporaryDir> g_scratch;
}

QString testmain::scratchDir()
{
    if (!g_scratch)
        g_scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/rmtest-XXXXXX");
    return g_scratch->path();
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        static QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    // What the program keeps in the user's Qt settings (the save dialog's
    // folders) goes to the run's own folder, never to the user's.
    qputenv("XDG_CONFIG_HOME", QDir(testmain::scratchDir()).filePath(QStringLiteral("config")).toUtf8());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    tapp::FormatSettings::process() = tapp::FormatSettings{};  // pt-BR: decimal comma, thousands point
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    g_scratch.reset();
    return rc;
}
