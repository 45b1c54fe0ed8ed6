/*
 * Runs the life of a plug-in inside its host: builds the shared windows and the data module, takes
 * over the host's connection and opens reporting windows. StartBlock fills the global pointers and
 * LibExit empties them; DBSync and Ex_F_RReportingMateriaPrima both begin with StartBlock, so
 * either also works after a LibExit. The started flag, the trace and the list of reporting windows
 * live in one EstadoModulo. LibExit leaves the reporting windows alone, and
 * DestroyRemainingWindows has to be called for them.
 */
#include "module/Module.h"

#include "data/DatabaseRoutines.h"
#include "data/U_Datamodule_Library.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "jsonmap/UDeDadosParaJSON.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/app/FormatSettings.h"
#include "platform/app/WallClock.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/lang/LangDispatcher.h"
#include "reporting/U_RReportingMateriaPrima.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace rmmodule {

namespace {

// What the start block sets up. The start block runs when the library loads,
// before or after the static initialisation of this file: a function-local
// static is made on first use and never reset afterwards.
struct EstadoModulo {
    bool started = false;
    QStringList trace;
    // Weak pointers, since a window may be destroyed elsewhere; its entry then reads as null and
    // stays until DestroyRemainingWindows.
    QList<QPointer<QDialog>> reportingWindows;
};

EstadoModulo& estado()
{
    static EstadoModulo e;
    return e;
}

template <class T>
void release(T*& object, const char* name)
{
    // The global is cleared before the delete, so code that runs during destruction and looks at
    // it finds null, not a half-destroyed object.
    T* doomed = object;
    object = nullptr;
    estado().trace << QStringLiteral("free ") + QLatin1String(name);
    delete doomed;
}

} // namespace

QStringList lifecycleTrace() { return estado().trace; }

bool started() { return estado().started; }

void StartBlock()
{
    if (estado().started)
        return;
    QWidget* owner = tapp::Application::instance().applicationWindow();
    UDeDadosParaJSON_Initialization();
    estado().trace << QStringLiteral("create field map");
    F_PesquisaGlobal = new TF_PesquisaGlobal(owner);
    estado().trace << QStringLiteral("create F_PesquisaGlobal");
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2(owner);
    estado().trace << QStringLiteral("create F_PesquisaGlobal2");
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5(owner);
    estado().trace << QStringLiteral("create F_PesquisaGlobal5");
    F_Erro = new TF_Erro(owner);
    InstalarRevisaoInconsistencias();
    estado().trace << QStringLiteral("create F_Erro");
    DataModule_Library = new TDataModule_Library(&tapp::Application::instance());
    estado().trace << QStringLiteral("create DataModule_Library");
    tapp::FormatSettings::process().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    estado().started = true;
}

void LibExit()
{
    if (!estado().started)
        return;
    // The handler installed by DBSync reports through F_Erro, so it goes before that window does.
    tapp::Application::instance().clearOnException();
    release(F_PesquisaGlobal, "F_PesquisaGlobal");
    release(F_PesquisaGlobal2, "F_PesquisaGlobal2");
    release(F_PesquisaGlobal5, "F_PesquisaGlobal5");
    release(F_Erro, "F_Erro");
    release(DataModule_Library, "DataModule_Library");
    UDeDadosParaJSON_Finalization();
    estado().trace << QStringLiteral("free field map");
    estado().started = false;
}

void LerParametrosSessao(QString& text)
{
    tdb::Query q(QStringLiteral("data_base"));
    // A standby takes no writes: the host handed its lines on the connection,
    // and they are read without being consumed.
    if (q.database().readOnlyServer()) {
        text.clear();
        if (tdb::Handle* handle = q.database().handle()) {
            for (const QString& line : handle->hostParameters)
                text += line + QStringLiteral("\r\n");
        }
        return;
    }
    // In LIKE just the percent sign is a wildcard here; the asterisks are matched as they stand.
    q.setSql(QStringLiteral("select * from talvo.talvo_session where name like '*BDE*%' order by n_value"));
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next()) {
        // A row named *BDE*LANGUAGE with the value 2 becomes the line LANGUAGE=2, which DBSync
        // later reads back as a parameter.
        QString name = q.fieldByName(QStringLiteral("name")).AsString();
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines << name + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value")).AsString();
    }
    text.clear();
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    // The same query object is reused, so the delete has to wait until the loop has copied the
    // rows into lines.
    q.setSql(q.database().dialect().deleteFrom(QStringLiteral("talvo.talvo_session")) + QStringLiteral(" where name like '*BDE*%'"));
    q.execSql();
}

void DBSync(tdb::Handle* handle)
{
    StartBlock();
    tapp::Application& app = tapp::Application::instance();
    app.applicationWindow();
    // Without an error window there is nothing to show the message, so it is thrown on as a
    // tapp::Error.
    app.setOnException([](QObject* sender, const std::exception& e) {
        if (!F_Erro)
            throw tapp::Error(tapp::messageOf(e));
        F_Erro->Translate(sender, e);
    });
    tdb::Database* db = DataModule_Library->Database1;
    // Data sets and the previous connection are closed before the host's handle is taken.
    db->closeDataSets();
    db->close();
    db->adopt(handle);
    QString text;
    LerParametrosSessao(text);
    // The parameters can be read just through an adopted handle, yet are set while none is held:
    // hence adopt, read, release, set the text, and adopt again.
    db->releaseHandle();
    db->setParamsText(text);
    db->adopt(handle);
    bool ok = false;
    // A missing or non-numeric LANGUAGE fails the conversion and gives language 1.
    int language = db->param(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    if (!ok)
        language = 1;
    tapp::Dialogs::instance().setLanguage(language);
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(language);
}

bool ClockDiffersTooMuch(const QDateTime& server, const QDateTime& local)
{
    const qint64 eighthOfADay = 3LL * 3600 * 1000;
    // The difference is signed, so both directions are tested. The limit is 10,800,000 ms, and a
    // gap of exactly three hours still passes.
    const qint64 diff = local.msecsTo(server);
    return diff > eighthOfADay || diff < -eighthOfADay;
}

bool ExibirReporting(QDialog* window, bool modal)
{
    const QDateTime server = DataHoraServidor();
    // The server's clock comes as a wall-clock reading; the local clock is
    // compared as the reading it shows, not as an instant.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime local = tapp::wallClock(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    if (!modal) {
        window->show();
        return true;
    }
    // The dialog may be destroyed while its modal loop runs; the guard then turns null and the
    // delete below does nothing.
    QPointer<QDialog> guard(window);
    bool shown = false;
    if (ClockDiffersTooMuch(server, local)) {
        tapp::Dialogs::instance().messageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                                            tapp::MsgType::Warning, tapp::mbOK);
    } else {
        tapp::Dialogs::instance().showModal(*window);
        shown = true;
    }
    // Reached after the clock warning too, so a modal window that was never shown is freed as
    // well.
    delete guard.data();
    return shown;
}

void DestroyRemainingWindows()
{
    // Works on a copy with the shared list already emptied, so a destructor that touches the list
    // cannot disturb the loop.
    const auto windows = estado().reportingWindows;
    estado().reportingWindows.clear();
    for (const QPointer<QDialog>& w : windows)
        delete w.data();
}

void Ex_F_RReportingMateriaPrima(bool modal)
{
    StartBlock();
    auto* window = new TF_RReportingMateriaPrima(tapp::Application::instance().applicationWindow());
    // The global follows just the newest window; earlier modeless ones are reached through the
    // list.
    F_RReportingMateriaPrima = window;
    estado().reportingWindows.append(window);
    try {
        ExibirReporting(window, modal);
    } catch (...) {
        // A failed modal opening must not leave a window nobody will free.
        if (modal)
            delete window;
        throw;
    }
}

} // namespace rmmodule
