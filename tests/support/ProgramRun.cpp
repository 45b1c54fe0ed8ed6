/*
 * Runs a child program and blocks until it ends; a nonzero exit code is returned for the caller to
 * judge, not reported as a failure.
 */
#include "support/ProgramRun.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace testsupport {

ProgramRun runProgram(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess p;
    p.start(program, arguments);
    ProgramRun run;
    // waitForFinished is also false when the program could not start.
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString() << " did not finish: " << p.errorString().toStdString();
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitCode();
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

} // namespace testsupport
