#pragma once
#include <QString>

namespace testmain {
// A private scratch folder for the running test program, removed at exit.
QString scratchDir();
}
