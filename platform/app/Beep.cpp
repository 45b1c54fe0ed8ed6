/*
 * Adds one to a process-wide counter before sounding the application beep.
 */
#include "platform/app/Beep.h"

#include <QApplication>

namespace tapp {
namespace {
int g_beeps = 0;
}

void beep()
{
    ++g_beeps;
    QApplication::beep();
}

int beepCount() { return g_beeps; }
void resetBeepCount() { g_beeps = 0; }

} // namespace tapp
