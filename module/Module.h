#pragma once
#include <QDateTime>
#include <QString>

class QDialog;
namespace tdb {
struct Handle;
}

// The module's life: the start block at load, the host's three calls, the
// release at LibExit. The exported C functions (Exports.cpp) only forward here
// inside the application object's guard.
namespace rmmodule {

// Creates the module-wide objects in their order and sets the short date
// format. Runs once; later calls do nothing until LibExit.
void StartBlock();
bool started();

// Frees the module-wide objects in creation order.
void LibExit();

// Adopts the host's connection and its host-parameter rows, sets the language
// and installs the error window as the exception handler.
void DBSync(tdb::Handle* handle);

// Takes the host-parameter rows ("*BDE*" names) and deletes them.
void LerParametrosSessao(QString& text);

// Creates a new reporting window and shows it.
void Ex_F_RReportingMateriaPrima(bool modal);

// Shows a fresh reporting window: modal after the server-clock check (the
// window is freed afterwards), modeless at once. Returns true when shown.
bool ExibirReporting(QDialog* window, bool modal);

// Destroys the reporting windows still alive (modeless ones) when the library
// is unloaded: their code goes away with it.
void DestroyRemainingWindows();

// True when the two clocks differ by more than three hours.
bool ClockDiffersTooMuch(const QDateTime& server, const QDateTime& local);

// The names of the module-wide objects in the order they were created and
// released since load (for diagnostics and tests).
QStringList lifecycleTrace();

} // namespace rmmodule
