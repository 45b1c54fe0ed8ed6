#pragma once
#include "platform/report/Chart.h"
#include "platform/report/Component.h"
#include "platform/report/DBCalc.h"
#include "platform/report/DBText.h"
#include "platform/report/Font.h"
#include "platform/report/Image.h"
#include "platform/report/Label.h"
#include "platform/report/Line.h"
#include "platform/report/Memo.h"
#include "platform/report/Shape.h"
#include "platform/report/SystemVariable.h"

#include <memory>
#include <vector>

namespace trep {

class Pipeline;
class Region;
class SubReport;

// What bands and regions hold: components placed in millimetres from the
// container's top left. Owns them; the add functions return the new component
// so a definition can keep a reference for its before-print handlers.
class Container {
public:
    Container() = default;
    virtual ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    Label& addLabel(const QRectF& rectMm, const QString& text, const Font& font = Font(), Align align = Align::Left);
    DBText& addDBText(const QRectF& rectMm, const QString& field, const Font& font = Font(), Align align = Align::Left,
                      const QString& mask = QString());
    DBCalc& addDBCalc(const QRectF& rectMm, CalcFunction function, const QString& field, const Font& font = Font(),
                      Align align = Align::Right, const QString& mask = QString());
    SystemVariable& addSystemVariable(const QRectF& rectMm, SystemValue value, const Font& font = Font(),
                                      Align align = Align::Left);
    Memo& addMemo(const QRectF& rectMm, const QString& field, const Font& font = Font());
    Image& addImage(const QRectF& rectMm);
    Line& addLine(const QRectF& rectMm, Line::Position position = Line::Position::Top, double weightPt = 0.75);
    // A horizontal rule at `top` and a vertical rule at `left`, as thin frames.
    Line& addHLine(double left, double top, double width, double weightPt = 0.75);
    Line& addVLine(double left, double top, double height, double weightPt = 0.75);
    Shape& addShape(const QRectF& rectMm, const QColor& fill = Qt::black);
    Region& addRegion(const QRectF& rectMm);
    SubReport& addSubReport(const QRectF& rectMm, const Pipeline* pipeline);
    Chart& addChart(const QRectF& rectMm, Chart::Style style);

    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    bool hasFlows() const;

private:
    template <class T>
    T& adopt(std::unique_ptr<T> component)
    {
        T& ref = *component;
        m_components.push_back(std::move(component));
        return ref;
    }

    std::vector<std::unique_ptr<Component>> m_components;
};

} // namespace trep
