#pragma once
#include "platform/app/FormatSettings.h"
#include "platform/report/Component.h"
#include "platform/report/Font.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace trep {

class DisplayListWriter;
class FontMeasure;

// One series of a chart: a value per category (none where it has no value:
// no bar, and a gap in a line) and, per category, an optional text printed
// over its bar or point.
struct ChartSeries {
    QString name;
    QColor color = Qt::black;
    std::vector<std::optional<double>> values;
    QStringList labels;
};

struct ChartData {
    QStringList categories;
    std::vector<ChartSeries> series;
};

// A chart drawn into the page's display list like any other component: bars
// and rules as boxes and lines, texts as text runs. So it is vector in a PDF,
// and the preview and the printer paint exactly the same page.
//
// Bars stand on zero, the series of a category side by side; lines join the
// points of a series from category to category and break where a value is
// missing. A legend of the series' names runs along the top, the value axis
// (its unit over ticks formatted with the axis mask under the process's
// format settings) on the left, the category names below. A value's text
// goes over its bar or point, or the nearest place above or below where it
// covers no bar, no marker and no other value's text. The data is read when the chart is laid
// out, from its source, so one definition serves every run.
class Chart : public Component {
public:
    enum class Style { Bars, Lines };

    Chart(const QRectF& rectMm, Style style) : Component(Kind::Chart, rectMm), m_style(style) {}

    Style style() const { return m_style; }

    // Axis, category, legend and value texts.
    const Font& font() const { return m_font; }
    Chart& setFont(const Font& font) { m_font = font; return *this; }

    // Display mask of the axis ticks ("#,0" by default).
    const QString& axisMask() const { return m_axisMask; }
    Chart& setAxisMask(const QString& mask) { m_axisMask = mask; return *this; }

    // The unit of the value axis ("R$"), printed over its ticks; none when empty.
    const QString& axisTitle() const { return m_axisTitle; }
    Chart& setAxisTitle(const QString& title) { m_axisTitle = title; return *this; }

    using Source = std::function<ChartData()>;
    Chart& setSource(Source source) { m_source = std::move(source); return *this; }
    Chart& setData(ChartData data);
    // What the chart shows now: its source's data (none without a source).
    ChartData data() const { return m_source ? m_source() : ChartData(); }

private:
    Style m_style;
    Font m_font = Font::arial(6);
    QString m_axisMask = QStringLiteral("#,0");
    QString m_axisTitle;
    Source m_source;
};

// Where the parts of a chart go, in millimetres in the frame's coordinates.
// Bar and point values are the data's; heights follow the value axis.
struct ChartGeometry {
    struct Bar {
        int series;
        int category;
        double value;
        QRectF rect;
    };
    struct Point {
        int series;
        int category;
        double value;
        QPointF position;
        QRectF marker;  // the square drawn at the point
    };
    struct Segment {
        int series;
        QPointF from;
        QPointF to;
    };
    struct Tick {
        double value;
        double y;
        QString label;
    };
    struct Text {
        enum Role { TickLabel, CategoryLabel, ValueLabel, LegendName, AxisTitle };
        Role role;
        QString text;
        QRectF frame;
        Align align;
        int series = -1;  // a value's text: its series
    };
    struct LegendKey {
        int series;
        QRectF rect;
    };

    QRectF plot;
    double axisMin = 0;
    double axisMax = 0;
    std::vector<Tick> ticks;
    std::vector<Bar> bars;
    std::vector<Point> points;
    std::vector<Segment> segments;
    std::vector<LegendKey> legend;
    std::vector<Text> texts;

    // The texts of one role, in the order they were placed.
    QStringList textsOf(Text::Role role) const;
};

// Lays a chart's data out in `frame`, measuring texts with `measure` (the
// chart's font).
ChartGeometry layoutChart(const Chart& chart, const ChartData& data, const QRectF& frame, FontMeasure& measure,
                          const tapp::FormatSettings& format);

// The value axis for the values shown: round steps from a round start to a
// round end that hold every value, with a little air around them unless
// the axis starts at zero (bars always include zero).
struct ChartAxis {
    double min = 0;
    double max = 1;
    double step = 1;
};
ChartAxis chartAxis(double low, double high, bool fromZero);

// The contrast of two colours as WCAG measures it, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
// What body text needs on its background (WCAG AA).
constexpr double kBodyTextContrast = 4.5;
// The colour itself when it reads on white as body text does, else the same
// hue darkened until it does.
QColor readableOnWhite(const QColor& color);

// Lays the chart out in `frame` and writes it to a page of the display list.
void drawChart(const Chart& chart, const QRectF& frame, int page, DisplayListWriter& writer,
               const tapp::FormatSettings& format);

} // namespace trep
