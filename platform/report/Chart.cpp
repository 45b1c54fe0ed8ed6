#include "platform/report/Chart.h"

#include "platform/report/DisplayListWriter.h"
#include "platform/report/DisplayMask.h"
#include "platform/report/FontMeasure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trep {

namespace {

constexpr double kEps = 1e-9;
// Millimetres.
constexpr double kGap = 1.0;
constexpr double kKey = 2.2;
constexpr double kLegendSpacing = 4.0;
constexpr double kMarker = 1.4;
constexpr double kGridWidth = 0.1;
constexpr double kAxisWidth = 0.2;
constexpr double kSeriesWidth = 0.5;
// Share of a category's slot its bars take together.
constexpr double kBarGroup = 0.7;

const QColor kGrid(191, 191, 191);

double NiceStep(double span)
{
    const double raw = span / 5.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normal = raw / magnitude;
    const double nice = normal <= 1 ? 1 : normal <= 2 ? 2 : normal <= 2.5 ? 2.5 : normal <= 5 ? 5 : 10;
    return nice * magnitude;
}

// The lowest and highest value shown; false when the chart has none.
bool ValueRange(const ChartData& data, double* low, double* high)
{
    bool any = false;
    for (const ChartSeries& s : data.series) {
        for (const std::optional<double>& v : s.values) {
            if (!v || !std::isfinite(*v))
                continue;
            *low = any ? std::min(*low, *v) : *v;
            *high = any ? std::max(*high, *v) : *v;
            any = true;
        }
    }
    return any;
}

std::optional<double> ValueAt(const ChartSeries& s, int category)
{
    if (category >= static_cast<int>(s.values.size()))
        return std::nullopt;
    const std::optional<double>& v = s.values[static_cast<size_t>(category)];
    return v && std::isfinite(*v) ? v : std::nullopt;
}

QString LabelAt(const ChartSeries& s, int category)
{
    return category < s.labels.size() ? s.labels.at(category) : QString();
}

// The legend along the top; returns its height (0 without named series).
double PlaceLegend(const ChartData& data, const QRectF& frame, double left, FontMeasure& measure, ChartGeometry& g)
{
    const bool named = std::any_of(data.series.begin(), data.series.end(),
                                   [](const ChartSeries& s) { return !s.name.isEmpty(); });
    if (!named)
        return 0;
    const double height = measure.lineSpacingMm();
    double x = left;
    for (size_t i = 0; i < data.series.size(); ++i) {
        const ChartSeries& s = data.series[i];
        g.legend.push_back({static_cast<int>(i), QRectF(x, frame.top() + (height - kKey) / 2, kKey, kKey)});
        x += kKey + kGap;
        const double width = measure.width(s.name) + 0.1;
        g.texts.push_back({ChartGeometry::Text::LegendName, s.name, QRectF(x, frame.top(), width, height), Align::Left});
        x += width + kLegendSpacing;
    }
    return height + kGap;
}

double ValueY(const ChartGeometry& g, double value)
{
    return g.plot.bottom() - (value - g.axisMin) / (g.axisMax - g.axisMin) * g.plot.height();
}

// The width a value's text takes, with a hair of air on each side.
double TextWidth(FontMeasure& measure, const QString& text)
{
    return measure.width(text) + 0.4;
}

// Keeps value texts off the chart's marks and off each other: each text takes
// the first of its candidate frames (its preferred place first, then further
// out) that overlaps no mark and no text placed so far and stays within `top`
// and `bottom`. When none is free (a crowded chart) it keeps its preferred
// place.
class ValueLabels {
public:
    ValueLabels(ChartGeometry& g, double top, double bottom) : m_g(g), m_top(top), m_bottom(bottom) {}

    void addObstacle(const QRectF& rect) { m_taken.push_back(rect); }

    // `below`: no frame may start above it (the text of a higher point in the
    // same place sits there), so the texts keep their points' order.
    QRectF place(const QString& text, int series, const std::vector<QRectF>& candidates,
                 double below = -std::numeric_limits<double>::infinity())
    {
        const auto inOrder = [&](const QRectF& c) { return c.top() >= below - kEps; };
        const auto within = [&](const QRectF& c) { return c.top() >= m_top - kEps && c.bottom() <= m_bottom + kEps; };
        const auto free = [&](const QRectF& c) {
            return std::none_of(m_taken.begin(), m_taken.end(), [&c](const QRectF& r) { return r.intersects(c); });
        };
        QRectF chosen = candidates.front();
        const auto first = [&](auto&& ok) {
            const auto it = std::find_if(candidates.begin(), candidates.end(), ok);
            if (it == candidates.end())
                return false;
            chosen = *it;
            return true;
        };
        if (!first([&](const QRectF& c) { return inOrder(c) && within(c) && free(c); })
            && !first([&](const QRectF& c) { return inOrder(c) && within(c); }))
            first(inOrder);
        m_taken.push_back(chosen);
        m_g.texts.push_back({ChartGeometry::Text::ValueLabel, text, chosen, Align::Center, series});
        return chosen;
    }

private:
    ChartGeometry& m_g;
    double m_top;
    double m_bottom;
    std::vector<QRectF> m_taken;
};

// How many half lines a text may move away from its mark.
constexpr int kLabelSteps = 40;

void PlaceBars(const ChartData& data, double slot, FontMeasure& measure, ChartGeometry& g, ValueLabels& labels)
{
    const int n = static_cast<int>(data.series.size());
    const double barWidth = slot * kBarGroup / std::max(1, n);
    const double zero = ValueY(g, std::clamp(0.0, g.axisMin, g.axisMax));
    for (int c = 0; c < data.categories.size(); ++c) {
        const double groupLeft = g.plot.left() + c * slot + slot * (1 - kBarGroup) / 2;
        for (int s = 0; s < n; ++s) {
            const std::optional<double> v = ValueAt(data.series[static_cast<size_t>(s)], c);
            if (!v)
                continue;
            const double x = groupLeft + s * barWidth;
            const double y = ValueY(g, *v);
            const QRectF rect(x, std::min(y, zero), barWidth, std::abs(zero - y));
            g.bars.push_back({s, c, *v, rect});
            if (rect.height() > kEps)
                labels.addObstacle(rect);
        }
    }
    // Texts once every bar stands, so none goes over a neighbour's bar.
    const double h = measure.lineSpacingMm();
    for (const ChartGeometry::Bar& bar : g.bars) {
        const QString label = LabelAt(data.series[static_cast<size_t>(bar.series)], bar.category);
        if (label.isEmpty())
            continue;
        const double w = TextWidth(measure, label);
        // Over a bar that rises, under one that falls, moving away from it.
        const bool rises = bar.value >= 0;
        const QRectF preferred(bar.rect.center().x() - w / 2, rises ? bar.rect.top() - h : bar.rect.bottom(), w, h);
        std::vector<QRectF> candidates;
        for (int k = 0; k <= kLabelSteps; ++k)
            candidates.push_back(preferred.translated(0, (rises ? -k : k) * h / 2));
        labels.place(label, bar.series, candidates);
    }
}

void PlaceLines(const ChartData& data, double slot, FontMeasure& measure, ChartGeometry& g, ValueLabels& labels)
{
    for (size_t s = 0; s < data.series.size(); ++s) {
        const ChartSeries& series = data.series[s];
        std::optional<QPointF> previous;
        for (int c = 0; c < data.categories.size(); ++c) {
            const std::optional<double> v = ValueAt(series, c);
            if (!v) {
                previous.reset();
                continue;
            }
            const QPointF at(g.plot.left() + (c + 0.5) * slot, ValueY(g, *v));
            if (previous)
                g.segments.push_back({static_cast<int>(s), *previous, at});
            const QRectF marker(at.x() - kMarker / 2, at.y() - kMarker / 2, kMarker, kMarker);
            g.points.push_back({static_cast<int>(s), c, *v, at, marker});
            labels.addObstacle(marker);
            previous = at;
        }
    }
    // Texts once every marker is down, so none goes under another series' one.
    // In each category the highest point's text goes first and every text
    // stays below those of the points above it: read from the top down, the
    // texts are in the order of their points.
    std::vector<const ChartGeometry::Point*> order;
    for (const ChartGeometry::Point& p : g.points)
        order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
        return a->category != b->category ? a->category < b->category : a->position.y() < b->position.y();
    });
    const double h = measure.lineSpacingMm();
    int category = -1;
    double below = 0;
    for (const ChartGeometry::Point* p : order) {
        if (p->category != category) {
            category = p->category;
            below = -std::numeric_limits<double>::infinity();
        }
        const QString label = LabelAt(data.series[static_cast<size_t>(p->series)], p->category);
        if (label.isEmpty())
            continue;
        const double w = TextWidth(measure, label);
        // Over the point, else under it, then further up and down by turns.
        const QRectF above(p->position.x() - w / 2, p->marker.top() - h, w, h);
        const QRectF under(p->position.x() - w / 2, p->marker.bottom(), w, h);
        std::vector<QRectF> candidates;
        for (int k = 0; k <= kLabelSteps; ++k) {
            candidates.push_back(above.translated(0, -k * h / 2));
            candidates.push_back(under.translated(0, k * h / 2));
        }
        below = labels.place(label, p->series, candidates, below).bottom();
    }
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOnWhite(const QColor& color)
{
    QColor c = color.toRgb();
    // Darker by steps, the hue kept, until it reads as body text does.
    for (int step = 0; step < 100 && contrastRatio(c, Qt::white) < kBodyTextContrast; ++step)
        c = QColor::fromRgbF(c.redF() * 0.95f, c.greenF() * 0.95f, c.blueF() * 0.95f);
    return c;
}

Chart& Chart::setData(ChartData data)
{
    m_source = [data = std::move(data)] { return data; };
    return *this;
}

QStringList ChartGeometry::textsOf(Text::Role role) const
{
    QStringList out;
    for (const Text& t : texts)
        if (t.role == role)
            out << t.text;
    return out;
}

ChartAxis chartAxis(double low, double high, bool fromZero)
{
    if (fromZero) {
        low = std::min(low, 0.0);
        high = std::max(high, 0.0);
    }
    if (high - low < kEps) {
        const double pad = std::abs(high) > kEps ? std::abs(high) * 0.1 : 1.0;
        if (!(fromZero && low >= 0))
            low -= pad;
        high += pad;
    }
    if (!fromZero) {
        // A little air, so that no point sits on the plot's edge.
        const double air = (high - low) * 0.05;
        low -= air;
        high += air;
    }
    ChartAxis axis;
    axis.step = NiceStep(high - low);
    axis.min = std::floor(low / axis.step + kEps) * axis.step;
    axis.max = std::ceil(high / axis.step - kEps) * axis.step;
    if (axis.max - axis.min < kEps)
        axis.max = axis.min + axis.step;
    return axis;
}

ChartGeometry layoutChart(const Chart& chart, const ChartData& data, const QRectF& frame, FontMeasure& measure,
                          const tapp::FormatSettings& format)
{
    ChartGeometry g;
    const bool bars = chart.style() == Chart::Style::Bars;
    double low = 0;
    double high = 0;
    const bool any = ValueRange(data, &low, &high);
    const ChartAxis axis = chartAxis(low, high, bars || !any);
    g.axisMin = axis.min;
    g.axisMax = axis.max;

    const DisplayMask mask(chart.axisMask());
    double tickWidth = 0;
    for (int k = 0;; ++k) {
        const double v = axis.min + k * axis.step;
        if (v > axis.max + axis.step * 1e-6)
            break;
        ChartGeometry::Tick tick{std::abs(v) < axis.step * 1e-6 ? 0.0 : v, 0, QString()};
        tick.label = mask.format(tick.value, format);
        tickWidth = std::max(tickWidth, measure.width(tick.label));
        g.ticks.push_back(tick);
    }

    const double line = measure.lineSpacingMm();
    const QString& unit = chart.axisTitle();
    const double unitWidth = unit.isEmpty() ? 0.0 : measure.width(unit) + 0.1;
    const double left = frame.left() + std::max(tickWidth, unitWidth) + kGap;
    // The unit takes the legend's line, legend or not.
    const double legend = std::max(PlaceLegend(data, frame, left, measure, g), unit.isEmpty() ? 0.0 : line + kGap);
    // Room for the texts over the highest bar or point, and for the
    // category names below the plot.
    const double top = frame.top() + legend + line;
    const double bottom = frame.bottom() - line - kGap;
    g.plot = QRectF(left, top, std::max(0.0, frame.right() - left), std::max(0.0, bottom - top));

    for (ChartGeometry::Tick& tick : g.ticks) {
        tick.y = ValueY(g, tick.value);
        g.texts.push_back({ChartGeometry::Text::TickLabel, tick.label,
                           QRectF(left - kGap - tickWidth, tick.y - line / 2, tickWidth, line), Align::Right});
    }
    // The unit on the legend's line, over the ticks.
    if (!unit.isEmpty())
        g.texts.push_back({ChartGeometry::Text::AxisTitle, unit, QRectF(frame.left(), frame.top(), unitWidth, line),
                           Align::Left});

    const int categories = static_cast<int>(data.categories.size());
    if (categories == 0)
        return g;
    const double slot = g.plot.width() / categories;
    for (int c = 0; c < categories; ++c)
        g.texts.push_back({ChartGeometry::Text::CategoryLabel, data.categories.at(c),
                           QRectF(g.plot.left() + c * slot, g.plot.bottom() + kGap / 2, slot, line), Align::Center});
    // Value texts may use the line left over the plot, never the category names.
    ValueLabels labels(g, top - line, g.plot.bottom());
    if (bars)
        PlaceBars(data, slot, measure, g, labels);
    else
        PlaceLines(data, slot, measure, g, labels);
    return g;
}

void drawChart(const Chart& chart, const QRectF& frame, int page, DisplayListWriter& writer,
               const tapp::FormatSettings& format)
{
    const int font = writer.fontIndex(chart.font());
    const ChartData data = chart.data();
    const ChartGeometry g = layoutChart(chart, data, frame, writer.measure(font), format);
    const auto color = [&data](int series) { return data.series[static_cast<size_t>(series)].color; };

    // Grid rules are thin boxes: boxes paint in the order written and before
    // any line, so the bars cover the grid and the axes cover the bars.
    for (const ChartGeometry::Tick& tick : g.ticks)
        writer.box(page, QRectF(g.plot.left(), tick.y - kGridWidth / 2, g.plot.width(), kGridWidth), kGrid,
                   Qt::transparent, 0);
    for (const ChartGeometry::Bar& bar : g.bars)
        if (bar.rect.height() > kEps)
            writer.box(page, bar.rect, color(bar.series), Qt::transparent, 0);
    const double base = ValueY(g, std::clamp(0.0, g.axisMin, g.axisMax));
    writer.line(page, {g.plot.left(), g.plot.top()}, {g.plot.left(), g.plot.bottom()}, kAxisWidth, Qt::black);
    writer.line(page, {g.plot.left(), base}, {g.plot.right(), base}, kAxisWidth, Qt::black);
    for (const ChartGeometry::Segment& s : g.segments)
        writer.line(page, s.from, s.to, kSeriesWidth, color(s.series));
    for (const ChartGeometry::Point& p : g.points)
        writer.box(page, p.marker, color(p.series), Qt::transparent, 0);
    for (const ChartGeometry::LegendKey& key : g.legend)
        writer.box(page, key.rect, color(key.series), Qt::transparent, 0);
    for (const ChartGeometry::Text& t : g.texts) {
        // Value texts may be wider than their bar: centred over it, never cut.
        const bool cut = t.role == ChartGeometry::Text::CategoryLabel;
        // A point's text may sit under its point or near another line's: in
        // its line's colour it reads as that line's.
        const bool linha = chart.style() == Chart::Style::Lines && t.role == ChartGeometry::Text::ValueLabel;
        const int fonte = linha ? writer.fontIndex(chart.font().colored(readableOnWhite(color(t.series)))) : font;
        writer.text(page, t.frame, t.text, fonte, t.align, cut);
    }
}

} // namespace trep
