#pragma once
#include <QtGlobal>

#include <vector>

// Amounts as whole cents, so that the lines of a drilled figure add up to it
// exactly.

// An amount in cents as a display mask with two decimals prints it: half away
// from zero on the value's 15 significant digits (1.005 is 101 cents).
qint64 Centavos(double valor);

// Splits `total` cents over parts in proportion to `valores` (amounts in
// currency units, as summed before rounding): each part gets its whole cents,
// and the cents the rounding leaves over (or took too many) go one by one to
// the parts with the largest (smallest) fractions, earlier parts first on a
// tie (taking: later parts first). The parts always add up to `total`.
std::vector<qint64> RepartirCentavos(qint64 total, const std::vector<double>& valores);
