// The module as the host sees it: a shared library with three C exports,
// loaded with dlopen and driven through load, DBSync, the window opener,
// LibExit and unload.
#include "main/TestMain.h"
#include "plantdb/PlantDb.h"
#include "platform/app/Dialogs.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

using ExFn = void (*)(void*, unsigned char);
using DBSyncFn = void (*)(void*, void*, void*);
using LibExitFn = void (*)();

int visibleReportingWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("F_RReportingMateriaPrima") && w->isVisible())
            ++n;
    }
    return n;
}

int reportingWindows()
{
    int n = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName() == QLatin1String("F_RReportingMateriaPrima"))
            ++n;
    }
    return n;
}

} // namespace

TEST(PluginExports, OnlyTheThreeEntryPointsAreExported)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(RM_PLUGIN_PATH)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList functions;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() == 3 && parts[1] == QLatin1String("T"))
            functions << parts[2];
    }
    functions.sort();
    EXPECT_EQ(functions, (QStringList{QStringLiteral("DBSync"), QStringLiteral("Ex_F_RReportingMateriaPrima"), QStringLiteral("LibExit")}));
}

TEST(PluginLifecycle, LoadSyncOpenExitUnloadLikeTheHost)
{
    const QString file = QDir(testmain::scratchDir()).filePath(QStringLiteral("plugin.db"));
    plantdb::createSqlite(file);
    qputenv("RMREPORT_SETTINGS", "/nonexistent/rmreport.ini");
    tdb::Database host(QStringLiteral("HostDb"));
    tdb::ConnectionSettings s;
    s.file = file;
    host.setConnectionSettings(s);
    host.open();
    {
        QSqlQuery q(host.connection());
        ASSERT_TRUE(q.exec(QStringLiteral("insert into talvo.talvo_session(name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 1)")));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into talvo.talvo_config(nome, valor) values ('SYSDATE_OFFSET_SECONDS', '18000')")));
    }

    void* lib = dlopen(RM_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto ex = reinterpret_cast<ExFn>(dlsym(lib, "Ex_F_RReportingMateriaPrima"));
    auto sync = reinterpret_cast<DBSyncFn>(dlsym(lib, "DBSync"));
    auto exit = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(ex && sync && exit);

    sync(nullptr, host.handle(), nullptr);
    {
        QSqlQuery q(host.connection());
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from talvo.talvo_session")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0) << "the host-parameter rows are consumed";
    }

    // Modal opening with the server clock five hours ahead: warned, never shown.
    std::vector<tapp::DialogRequest> asked;
    tapp::ScriptedDialogs scripted([&](const tapp::DialogRequest& r) {
        asked.push_back(r);
        return tapp::mbOK;
    });
    ex(nullptr, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().text, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    EXPECT_EQ(reportingWindows(), 0);

    // Modeless twice: two independent windows, no clock check (only the high
    // byte of the flag set means modeless).
    ex(nullptr, 0);
    ex(nullptr, static_cast<unsigned char>(0x100 & 0xFF));
    EXPECT_EQ(visibleReportingWindows(), 2);
    EXPECT_EQ(asked.size(), 1u);

    exit();
    ASSERT_EQ(dlclose(lib), 0);
    EXPECT_EQ(reportingWindows(), 0) << "modeless windows go with the library";

    QSqlQuery q(host.connection());
    EXPECT_TRUE(q.exec(QStringLiteral("select 1 from dual"))) << "the host's connection stays open";
}
