/*
 * Loads the module library, keeps its three exports as function pointers and passes the host's
 * calls on to them. Unloading runs the module's exit function before the library is closed, and
 * the destructor does the same for a caller that did not.
 */
#include "HostPlugin.h"

#include "platform/app/PlatformLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <dlfcn.h>

HostPlugin::~HostPlugin()
{
    unload();
}

QString HostPlugin::defaultPath()
{
    const QString env = qEnvironmentVariable("RMREPORT_PLUGIN");
    if (!env.isEmpty())
        return env;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/libRReportingMateriaPrima.so");
    if (QFileInfo::exists(beside))
        return beside;
    return tapp::platformLibraryFolder() + QStringLiteral("/libRReportingMateriaPrima.so");
}

bool HostPlugin::load(const QString& path)
{
    // RTLD_NOW makes an unresolved function fail here, with a message, instead of at its first
    // call. RTLD_LOCAL keeps the module's symbols from being used by libraries loaded later.
    m_library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        m_error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    m_ex = reinterpret_cast<ExFn>(dlsym(m_library, "Ex_F_RReportingMateriaPrima"));
    m_dbSync = reinterpret_cast<DBSyncFn>(dlsym(m_library, "DBSync"));
    m_libExit = reinterpret_cast<LibExitFn>(dlsym(m_library, "LibExit"));
    if (!m_ex || !m_dbSync || !m_libExit) {
        m_error = QStringLiteral("%1 does not export Ex_F_RReportingMateriaPrima, DBSync and LibExit").arg(path);
        dlclose(m_library);
        m_library = nullptr;
        return false;
    }
    m_exited = false;
    return true;
}

void HostPlugin::dbSync(void* handle)
{
    if (m_dbSync)
        m_dbSync(nullptr, handle, nullptr);
}

void HostPlugin::openReporting(bool modal)
{
    if (m_ex)
        m_ex(nullptr, modal ? 1 : 0);
}

void HostPlugin::unload()
{
    if (!m_library)
        return;
    if (!m_exited && m_libExit) {
        m_libExit();
        m_exited = true;
    }
    // After this the pointers would lead into unmapped code; set to null, they turn later dbSync
    // and openReporting calls into no-ops.
    dlclose(m_library);
    m_library = nullptr;
    m_ex = nullptr;
    m_dbSync = nullptr;
    m_libExit = nullptr;
}
