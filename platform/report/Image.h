#pragma once
#include "platform/report/Component.h"

#include <QImage>

namespace trep {

// A picture; with none the frame prints empty.
class Image : public Component {
public:
    explicit Image(const QRectF& rectMm) : Component(Kind::Image, rectMm) {}

    const QImage& picture() const { return m_picture; }
    Image& setPicture(const QImage& picture) { m_picture = picture; return *this; }
    void clearPicture() { m_picture = QImage(); }

    // Stretched to the frame, or fitted inside it keeping its proportions.
    bool stretch() const { return m_stretch; }
    Image& setStretch(bool on) { m_stretch = on; return *this; }

private:
    QImage m_picture;
    bool m_stretch = true;
};

} // namespace trep
