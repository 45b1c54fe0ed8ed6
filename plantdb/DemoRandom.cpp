/*
 * Every draw goes through next(), which advances a single state, so an added, dropped or reordered
 * draw shifts what follows.
 */
#include "plantdb/DemoRandom.h"

namespace plantdb {

quint64 DemoRandom::next()
{
    quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double DemoRandom::unit()
{
    // 53 random bits: every double in [0, 1) with that spacing is reachable.
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

int DemoRandom::between(int low, int high)
{
    if (high <= low)
        return low;
    // Widened to 64 bits because high - low + 1 can overflow int.
    const quint64 span = quint64(qint64(high) - qint64(low) + 1);
    return int(qint64(low) + qint64(next() % span));
}

double DemoRandom::between(double low, double high)
{
    return low + (high - low) * unit();
}

int DemoRandom::weighted(const QList<double>& weights)
{
    double total = 0;
    for (double w : weights)
        total += w;
    double r = unit() * total;
    for (int i = 0; i < weights.size(); ++i) {
        // With weights 2, 3, 5 and r = 4, the first step leaves 2, which is below 3: index 1.
        if (r < weights[i])
            return i;
        r -= weights[i];
    }
    // Reached when rounding leaves r at or above the last weight; an empty list gives -1.
    return int(weights.size()) - 1;
}

} // namespace plantdb
