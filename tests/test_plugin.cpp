// The module as the host sees it: a shared library with three C exports,
// loaded with dlopen and driven through load, DBSync, the window opener,
// LibExit and unload.
#include "main/TestMain.h"
#include "plantdb/PlantDb.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/app/Error.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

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

// A visible top-level window of that name, closed once seen; counts the
// sightings (the way past a modal show).
class FechaAoVer {
public:
    explicit FechaAoVer(const QString& nome) : m_nome(nome)
    {
        QObject::connect(&m_sonda, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() == m_nome && w->isVisible()) {
                    ++m_vezes;
                    w->close();
                }
            }
        });
        m_sonda.start(10);
    }
    int vezes() const { return m_vezes; }

private:
    QString m_nome;
    QTimer m_sonda;
    int m_vezes = 0;
};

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

// A fresh plant opened as the host opens it; the module finds no settings
// file of its own, so it can only adopt the host's connection.
void AbrirPlantaDoHost(tdb::Database& host, const QString& nome)
{
    const QString file = QDir(testmain::scratchDir()).filePath(nome);
    plantdb::createSqlite(file);
    qputenv("RMREPORT_SETTINGS", "/nonexistent/rmreport.ini");
    tdb::ConnectionSettings s;
    s.file = file;
    host.setConnectionSettings(s);
    host.open();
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
    tdb::Database host(QStringLiteral("HostDb"));
    AbrirPlantaDoHost(host, QStringLiteral("plugin.db"));
    {
        // The host's parameter row goes in as the host writes it: one of its connection's own.
        tdb::Query linha(QStringLiteral("HostDb"));
        linha.setSql(QStringLiteral("insert into talvo.talvo_session(name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 1)"));
        linha.execSql();
        QSqlQuery q(host.connection());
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
        tdb::Query q(QStringLiteral("HostDb"));
        q.setSql(QStringLiteral("select count(*) N from talvo.talvo_session"));
        q.open();
        EXPECT_EQ(q.fieldByName(QStringLiteral("N")).AsInteger(), 0) << "the host-parameter rows are consumed";
    }

    // Modal opening with the server clock five hours ahead: warned, never shown.
    std::vector<tapp::DialogRequest> asked;
    tapp::ScriptedDialogs scripted([&](const tapp::DialogRequest& r) {
        asked.push_back(r);
        return tapp::mbOK;
    });
    {
        // Shown by mistake, the window is closed again: a failure, not a hang.
        const FechaAoVer fechar(QStringLiteral("F_RReportingMateriaPrima"));
        ex(nullptr, 1);
        EXPECT_EQ(fechar.vezes(), 0) << "shown although the clocks differ by five hours";
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().text, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    EXPECT_EQ(reportingWindows(), 0);

    // Modeless twice: two independent windows, no clock check. The second
    // caller passes the flag as a wider value with only a high byte set, as a
    // host with a four-byte Boolean may: only the low byte counts, so it is
    // modeless too.
    ex(nullptr, 0);
    using ExWideFn = void (*)(void*, unsigned int);
    reinterpret_cast<ExWideFn>(reinterpret_cast<void*>(ex))(nullptr, 0x100u);
    EXPECT_EQ(visibleReportingWindows(), 2);
    EXPECT_EQ(asked.size(), 1u);

    exit();
    ASSERT_EQ(dlclose(lib), 0);
    EXPECT_EQ(reportingWindows(), 0) << "modeless windows go with the library";

    QSqlQuery q(host.connection());
    EXPECT_TRUE(q.exec(QStringLiteral("select 1 from dual"))) << "the host's connection stays open";
}

// The library's load hook runs the start block, which installs the review of
// online-accounting failures in the error window; nothing in the library's own
// static initialisation may undo that afterwards. Loaded as the host loads it,
// an error carrying CTB_ONLINE must reach the review window.
TEST(PluginLifecycle, AnOnlineAccountingFailureReachesTheReviewWindowInstalledAtLoad)
{
    tdb::Database host(QStringLiteral("HostDbRevisao"));
    AbrirPlantaDoHost(host, QStringLiteral("revisao.db"));
    auto contar = [&host](const QString& tabela) {
        QSqlQuery q(host.connection());
        EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from talvo_fis.") + tabela));
        return q.next() ? q.value(0).toInt() : -1;
    };
    {
        QSqlQuery q(host.connection());
        ASSERT_TRUE(q.exec(QStringLiteral("insert into talvo_fis.INCONSISTENCIA_PENDENTE values "
                                          "(1, '2026-12-14 00:00:00', 7, 'ACERTO GADO', 'AC 7', 'Conta contábil não encontrada.')")))
            << q.lastError().text().toStdString();
    }

    void* lib = dlopen(RM_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto sync = reinterpret_cast<DBSyncFn>(dlsym(lib, "DBSync"));
    auto exit = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(sync && exit);
    sync(nullptr, host.handle(), nullptr);

    tapp::ScriptedDialogs scripted([](const tapp::DialogRequest&) { return tapp::mbOK; });
    tapp::Dialogs::instance().clearHistory();
    FechaAoVer usuario(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    tapp::Application::instance().handleException(
        nullptr, std::make_exception_ptr(tapp::Error(QStringLiteral("ORA-20999: CTB_ONLINE falha ao contabilizar"))));

    EXPECT_EQ(usuario.vezes(), 1);
    const std::vector<tapp::DialogRequest>& asked = tapp::Dialogs::instance().history();
    ASSERT_EQ(asked.size(), 1u) << "the review, and not the error's own message";
    EXPECT_EQ(asked.front().kind, tapp::DialogRequest::Modal);
    EXPECT_EQ(asked.front().objectName, QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    EXPECT_EQ(contar(QStringLiteral("INCONSISTENCIA_CONTABILIZACAO")), 0) << "cleared after the review";
    EXPECT_EQ(contar(QStringLiteral("INCONSISTENCIA_PENDENTE")), 0);

    exit();
    ASSERT_EQ(dlclose(lib), 0);
}
