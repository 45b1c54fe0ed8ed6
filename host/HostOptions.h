#pragma once
#include "plantdb/PlantDb.h"

#include <QString>
#include <QStringList>

// What one start of the host program asks for. Read from the command line
// before any GUI exists, so that Qt's own options (-plugin, -platform) never
// take ours and --help or a bad option works without a display.
struct HostOptions {
    QString db;            // --db
    QString server;        // --server
    int language = 1;      // 1 Portuguese, 2 Spanish, 3 English
    int company = 1;
    QString open;          // "", "modal" or "modeless"
    bool headless = false;
    QString createDemo;        // --create-demo FILE
    bool replace = false;      // --replace: --create-demo may replace a plant or file at FILE
    QString createDemoServer;  // --create-demo-server URL
    plantdb::DemoOptions demo;
    QString checkPlant;        // --check-plant FILE
    QString plugin;        // empty: the default library
    bool help = false;
    bool version = false;  // --version: print it and stop

    // True when the run shows windows (and so needs a display).
    bool showsWindows() const
    {
        return !headless && createDemo.isEmpty() && createDemoServer.isEmpty() && checkPlant.isEmpty();
    }
};

// Reads the arguments (without the program name); false with a message that
// names the option on a bad one.
bool parseHostOptions(const QStringList& arguments, HostOptions& options, QString& error);

// The text of --help.
QString hostHelp();

// The text of --version: the program and its version, one line.
QString hostVersion();
