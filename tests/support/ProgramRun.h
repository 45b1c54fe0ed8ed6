#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

struct ProgramRun {
    int exitCode = -1;  // -1 when it did not finish or crashed
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and collects its output. A program that does not
// finish within `timeoutMs` (it is killed) or that crashes is a test failure.
ProgramRun runProgram(const QString& program, const QStringList& arguments, int timeoutMs);

} // namespace testsupport
