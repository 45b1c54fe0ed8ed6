#pragma once
#include "platform/report/Component.h"
#include "platform/report/ReportBody.h"

namespace trep {

// A child report inside a band or region: its own bands over its own pipeline,
// printed in the flow of the parent (page breaks included) at the sub-report's
// left edge. Its height is whatever its rows take.
class SubReport : public Component {
public:
    SubReport(const QRectF& rectMm, const Pipeline* pipeline) : Component(Kind::SubReport, rectMm), m_body(pipeline) {}

    ReportBody& body() { return m_body; }
    const ReportBody& body() const { return m_body; }
    bool isFlow() const override { return true; }

private:
    ReportBody m_body;
};

} // namespace trep
