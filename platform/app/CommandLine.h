#pragma once
#include <QString>
#include <QStringList>

// What the command-line programs (rmhost, rmbatch) share before Qt starts.
namespace tapp::commandline {

// First thing in main(): standard streams that were closed are guarded, a
// file-size limit becomes a reported write error, and Qt's notice that the
// per-user runtime folder is not set (a plain terminal or a scheduler has
// none; these programs never use it) stays off standard error.
void prepare();

// The arguments after the program name. Each one must come back to the same
// bytes when its file name is written (QFile::encodeName): a name with bytes
// that are not text in the system's encoding would otherwise be written under
// another name, and two such names could land on one file. Such an argument is
// refused, naming the option it belongs to.
bool arguments(int argc, char** argv, QStringList& result, QString& error);

// For a run that shows no window (a PDF, the headless host): the offscreen
// platform plug-in, whatever the environment asks for. An inherited
// QT_QPA_PLATFORM=xcb without a display would abort the process, and no
// display plug-in gives a PDF anything. A request for offscreen itself, with
// its options, stands. Before the application object is made.
void useOffscreenPlatform();

// True when the platform plug-in Qt is to load (QT_QPA_PLATFORM, a list
// tried in turn, else the desktop's) has what it connects to: xcb needs
// DISPLAY, wayland WAYLAND_DISPLAY; the others need no display.
bool displayAvailable();

} // namespace tapp::commandline
