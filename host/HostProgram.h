#pragma once
#include "HostOptions.h"

#include <QString>

namespace tdb {
struct ConnectionSettings;
}

// The host program once its options are read and the application object
// exists: the demo databases, or the plant database, the module and the main
// window. A start-up error goes to standard error and, when the run shows
// windows on a display, to a message box as well (through tapp::Dialogs):
// started from a desktop, nobody reads standard error.
class HostProgram {
public:
    HostProgram(const HostOptions& options, bool display) : m_options(options), m_display(display) {}

    // The exit code; runs the event loop while the window is open.
    int run();

private:
    int fail(const QString& message) const;
    int createDemo() const;
    int createDemoServer() const;
    bool connectionSettings(tdb::ConnectionSettings& settings, int& rc) const;
    int runModule(const tdb::ConnectionSettings& settings) const;

    HostOptions m_options;
    bool m_display;
};
