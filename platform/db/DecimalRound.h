#pragma once

namespace tdb {

// Rounds the way a decimal database does: on the number's 15 significant
// decimal digits, half away from zero, so 2.675 rounds to 2.68 although the
// binary double lies just below it. Negative places round left of the point.
double decimalRound(double x, int places);

// The same rounding read off the number's printed 15 digits: the definition
// decimalRound must agree with bit for bit, kept for the cases the quick
// path leaves to it.
double decimalRoundByDigits(double x, int places);

} // namespace tdb
