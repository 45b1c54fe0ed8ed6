// The plug-in's C surface: three functions with the host's argument order and
// no result. No C++ type and no exception crosses it.
#include "module/Module.h"

#include "platform/app/Application.h"
#include "platform/db/Session.h"

#include <QApplication>

#define RM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The start block needs the host's QApplication to create windows; a host that
// loads the library before creating one gets the start block at its first call.
__attribute__((constructor)) void onLoad()
{
    if (qApp)
        tapp::Application::instance().guard(nullptr, [] { rmmodule::StartBlock(); });
}

__attribute__((destructor)) void onUnload()
{
    // A host that unloads without LibExit still gets the objects freed.
    if (qApp)
        tapp::Application::instance().guard(nullptr, [] {
            rmmodule::LibExit();
            rmmodule::DestroyRemainingWindows();
        });
}

} // namespace

RM_EXPORT void Ex_F_RReportingMateriaPrima(void* /*ignored*/, unsigned char modal)
{
    tapp::Application::instance().guard(nullptr, [modal] { rmmodule::Ex_F_RReportingMateriaPrima((modal & 0xFF) != 0); });
}

RM_EXPORT void DBSync(void* /*ignored*/, void* handle, void* /*ignored*/)
{
    tapp::Application::instance().guard(nullptr, [handle] { rmmodule::DBSync(static_cast<tdb::Handle*>(handle)); });
}

RM_EXPORT void LibExit()
{
    tapp::Application::instance().guard(nullptr, [] { rmmodule::LibExit(); });
}
