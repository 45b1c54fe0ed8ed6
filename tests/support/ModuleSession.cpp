/*
 * Starts the module for a test and takes it down in reverse: first the exception handler, then the
 * lookup window, then LibExit.
 */
#include "support/ModuleSession.h"

#include "lookup/C_PesquisaGlobal5.h"
#include "main/TestMain.h"
#include "module/Module.h"
#include "platform/app/Application.h"
#include "platform/app/Error.h"

#include <QDir>
#include <QFile>

namespace testsupport {

ModuleSession::ModuleSession(QStringList& errors)
{
    qputenv("RMREPORT_SETTINGS", QFile::encodeName(QDir(testmain::scratchDir()).filePath(QStringLiteral("none.ini"))));
    rmmodule::StartBlock();
    if (!F_PesquisaGlobal5) {
        m_lookup = std::make_unique<TF_PesquisaGlobal5>();
        F_PesquisaGlobal5 = m_lookup.get();
    }
    // The handler holds a reference, so the caller's list has to outlive this object.
    tapp::Application::instance().setOnException(
        [&errors](QObject*, const std::exception& e) { errors << tapp::messageOf(e); });
}

ModuleSession::~ModuleSession()
{
    tapp::Application::instance().clearOnException();
    if (m_lookup) {
        // The global is cleared only while it still points to our window; one set by others
        // meanwhile is kept.
        if (F_PesquisaGlobal5 == m_lookup.get())
            F_PesquisaGlobal5 = nullptr;
        m_lookup.reset();
    }
    rmmodule::LibExit();
}

} // namespace testsupport
