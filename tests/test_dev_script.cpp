// The demo database of `./dev run`: made when there is none, never replaced
// behind the user's back (it holds the brackets and whatever else they saved),
// however old it is. The script's own step runs here with a stand-in for the
// host program that records each call.
#include "main/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <utime.h>

namespace {

// Runs one step of the dev script (`passo`: ensure_demo_db or demo_db, the
// build stubbed out) with DEMO_DB and the host stand-in; returns the
// stand-in's calls.
QString RodarPasso(const QString& pasta, const QString& demo, const QString& passo)
{
    const QString stub = QDir(pasta).filePath(QStringLiteral("host/rmhost"));
    QDir().mkpath(QFileInfo(stub).path());
    QFile f(stub);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/calls\"\necho demo > \"$2\"\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString script = QStringLiteral(
        "set -euo pipefail\n"
        "log() { :; }\n"
        "build() { :; }\n"
        "RUN_TARGETS=()\n"
        "eval \"$(sed -n '/^%1()/,/^}/p' \"$DEV\")\"\n"
        "DEMO_DIR=$(dirname \"$DEMO_DB\")\n"
        "%1\n").arg(passo);
    QProcess bash;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DEV"), QStringLiteral(RM_SOURCE_DIR "/dev"));
    env.insert(QStringLiteral("DEMO_DB"), demo);
    env.insert(QStringLiteral("BUILD"), pasta);
    bash.setProcessEnvironment(env);
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    EXPECT_TRUE(bash.waitForFinished(30000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    QFile calls(QDir(pasta).filePath(QStringLiteral("host/calls")));
    if (!calls.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(calls.readAll()).trimmed();
}

QString GarantirDemo(const QString& pasta, const QString& demo)
{
    return RodarPasso(pasta, demo, QStringLiteral("ensure_demo_db"));
}

TEST(DevScript, RunMakesTheDemoOnlyWhenThereIsNone)
{
    const QString pasta = QDir(testmain::scratchDir()).filePath(QStringLiteral("dev"));
    QDir().mkpath(pasta);
    const QString demo = QDir(pasta).filePath(QStringLiteral("demo/plant.db"));

    EXPECT_EQ(GarantirDemo(pasta, demo), QStringLiteral("--create-demo ") + demo) << "none yet: made";

    // A demo a week old with the user's edits in it stays as it is.
    QFile::remove(QDir(pasta).filePath(QStringLiteral("host/calls")));
    QFile arquivo(demo);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write("the user's edits");
    arquivo.close();
    const time_t semanaPassada = time(nullptr) - 7 * 24 * 3600;
    const utimbuf tempos{semanaPassada, semanaPassada};
    ASSERT_EQ(utime(QFile::encodeName(demo).constData(), &tempos), 0);

    EXPECT_EQ(GarantirDemo(pasta, demo), QString());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), QByteArray("the user's edits"));
}

// `./dev demo-db` replaces the demo on purpose, so it says so to the host,
// which refuses to write over an existing plant otherwise.
TEST(DevScript, DemoDbReplacesTheDemoExplicitly)
{
    const QString pasta = QDir(testmain::scratchDir()).filePath(QStringLiteral("dev-replace"));
    QDir().mkpath(pasta);
    const QString demo = QDir(pasta).filePath(QStringLiteral("demo/plant.db"));
    EXPECT_EQ(RodarPasso(pasta, demo, QStringLiteral("demo_db")), QStringLiteral("--create-demo ") + demo + QStringLiteral(" --replace"));
}

} // namespace
