#pragma once
#include <QList>
#include <QtGlobal>

namespace plantdb {

// The demo's own pseudo-random source (splitmix64): the same seed gives the
// same data on every platform and library, which std distributions do not
// promise.
class DemoRandom {
public:
    explicit DemoRandom(quint64 seed) : m_state(seed) {}

    quint64 next();
    // Uniform in [0, 1).
    double unit();
    // Uniform whole number in [low, high].
    int between(int low, int high);
    double between(double low, double high);
    bool chance(double probability) { return unit() < probability; }
    // Index drawn with the given relative weights.
    int weighted(const QList<double>& weights);

    template <class T>
    const T& pick(const QList<T>& items)
    {
        return items.at(between(0, int(items.size()) - 1));
    }

private:
    quint64 m_state;
};

} // namespace plantdb
