#include "platform/db/DecimalRound.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tdb {

namespace {

double scaleBack(long long kept, int places, bool negative)
{
    const double result = places >= 0 ? static_cast<double>(kept) / std::pow(10.0, places)
                                      : static_cast<double>(kept) * std::pow(10.0, -places);
    return negative ? -result : result;
}

} // namespace

double decimalRoundByDigits(double x, int places)
{
    if (!std::isfinite(x) || x == 0.0)
        return x;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    // buf: d.dddddddddddddde[+-]XX  -> 15 digits, exponent
    char digits[16];
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 14);
    digits[15] = '\0';
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    const int keep = exponent + 1 + places;  // digits left of the cut
    if (keep >= 15)
        return x;
    if (keep < 0)
        return 0.0;
    long long kept = 0;
    for (int i = 0; i < keep; ++i)
        kept = kept * 10 + (digits[i] - '0');
    if (digits[keep] >= '5')
        ++kept;
    return scaleBack(kept, places, x < 0);
}

// Printing 15 digits costs more than the rest of a report's arithmetic, and
// a report rounds every money figure of every row. Scaled in binary, a number
// below 1e9 differs from its 15-digit decimal by less than 1e-5 at the scale
// of the cut, so wherever the scaled value stays clear of a half by more than
// that, the binary and the decimal round to the same integer; the result is
// then formed exactly as the printed path forms it. Halves, huge numbers,
// results of zero (whose sign the printed path settles) and places beyond
// the exact powers of ten take the printed path.
double decimalRound(double x, int places)
{
    constexpr double kLimit = 1e9;
    constexpr double kClearOfHalf = 1e-4;
    if (!std::isfinite(x) || x == 0.0 || places < -8 || places > 15)
        return decimalRoundByDigits(x, places);
    const double magnitude = std::fabs(x);
    const double scaled = places >= 0 ? magnitude * std::pow(10.0, places) : magnitude / std::pow(10.0, -places);
    if (!(scaled < kLimit))
        return decimalRoundByDigits(x, places);
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) <= kClearOfHalf)
        return decimalRoundByDigits(x, places);
    const long long kept = static_cast<long long>(whole) + (fraction > 0.5 ? 1 : 0);
    if (kept == 0)
        return decimalRoundByDigits(x, places);
    return scaleBack(kept, places, x < 0);
}

} // namespace tdb
