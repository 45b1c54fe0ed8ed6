#pragma once
#include "platform/report/Component.h"
#include "platform/report/Container.h"

namespace trep {

// A part of a band holding its own components and sub-reports. It grows with
// its contents and pushes what lies below it in the band down; hidden, it takes
// no room and what lies below moves up.
class Region : public Component, public Container {
public:
    explicit Region(const QRectF& rectMm) : Component(Kind::Region, rectMm) {}
    bool isFlow() const override { return true; }
};

} // namespace trep
