#pragma once
#include <QString>

class QTextStream;

// rmhost --check-plant FILE: writes every wrong-typed cell of the embedded
// plant FILE to `out`, one a line ("schema.TABLE.COLUMN, row ROWID (KEY=value):
// value"), then how many there are. Returns 0 when there is none, 1 when there
// are, 2 (with the reason on standard error) when the plant cannot be read.
int checkPlant(const QString& file, QTextStream& out);
