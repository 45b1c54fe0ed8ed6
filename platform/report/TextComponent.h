#pragma once
#include "platform/report/Component.h"
#include "platform/report/Font.h"

namespace trep {

// A component that prints one line of text in a font, cut at its right edge
// when too long.
class TextComponent : public Component {
public:
    const Font& font() const { return m_font; }
    Align alignment() const { return m_alignment; }

protected:
    TextComponent(Kind kind, const QRectF& rectMm, const Font& font, Align alignment)
        : Component(kind, rectMm), m_font(font), m_alignment(alignment) {}

    Font m_font;
    Align m_alignment;
};

// Setters shared by the text components, returning the concrete type so that a
// definition can chain them.
template <class Self>
class TextComponentOf : public TextComponent {
public:
    Self& setFont(const Font& font) { m_font = font; return self(); }
    Self& setAlignment(Align alignment) { m_alignment = alignment; return self(); }

protected:
    using TextComponent::TextComponent;
    Self& self() { return static_cast<Self&>(*this); }
};

} // namespace trep
