#include "platform/app/PlatformLibrary.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace tapp {

namespace {

// An address inside this library, taken here so that it cannot be the
// calling program's own entry for the function.
void marker() {}

} // namespace

QString platformLibraryFolder()
{
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void*>(&marker), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

} // namespace tapp
