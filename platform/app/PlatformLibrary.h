#pragma once
#include <QString>

namespace tapp {

// The folder this platform library was loaded from: the build folder in a
// build tree, the module's private library folder once installed. The module
// lies beside it in both, so the host finds the module there without a path
// compiled in. Empty if the loader cannot tell.
QString platformLibraryFolder();

} // namespace tapp
