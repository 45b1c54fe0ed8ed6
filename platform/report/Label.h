#pragma once
#include "platform/report/TextComponent.h"

namespace trep {

// Fixed text; a before-print handler may change it.
class Label : public TextComponentOf<Label> {
public:
    Label(const QRectF& rectMm, const QString& text, const Font& font, Align alignment)
        : TextComponentOf(Kind::Label, rectMm, font, alignment), m_text(text) {}

    const QString& text() const { return m_text; }
    Label& setText(const QString& text) { m_text = text; return *this; }

    // With auto size the text is never cut: it runs past the frame on the side
    // away from its alignment (a right-aligned title grows to the left).
    bool autoSize() const { return m_autoSize; }
    Label& setAutoSize(bool on) { m_autoSize = on; return *this; }

private:
    QString m_text;
    bool m_autoSize = false;
};

} // namespace trep
