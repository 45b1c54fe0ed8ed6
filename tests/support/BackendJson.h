#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace testsupport {

// The report datasets as the batch command writes them: `rmbatch` (the
// program's path) with the connection's arguments, the options and --mode,
// its JSON written to `file`. An empty object (and a test failure) when the
// command fails.
QJsonObject batchJson(const QString& rmbatch, const QStringList& connection, const QString& mode, const QStringList& options,
                      const QString& file);

// Expects two reports' datasets to hold the same rows: every number equal to
// the cent (amounts are printed in cents: one cent off is a wrong report)
// and to eight significant digits beyond that (binary and decimal arithmetic
// differ only in the last digits of a ratio), everything else exactly. The
// database user is the connection's own and may differ.
void expectSameData(const QJsonObject& sqlite, const QJsonObject& postgres);

} // namespace testsupport
