#pragma once
#include "platform/report/TextComponent.h"

namespace trep {

// Several lines of text, from a field or fixed: wraps at words, keeps empty
// lines, and with stretch on grows downwards (growing its band) and carries on
// at the top of the next page when the page ends.
class Memo : public TextComponentOf<Memo> {
public:
    Memo(const QRectF& rectMm, const QString& field, const Font& font, Align alignment = Align::Left)
        : TextComponentOf(Kind::Memo, rectMm, font, alignment), m_field(field) {}

    const QString& field() const { return m_field; }
    Memo& setField(const QString& field) { m_field = field; return *this; }

    // Used when no field is set.
    const QString& text() const { return m_text; }
    Memo& setText(const QString& text) { m_text = text; return *this; }

    bool stretch() const { return m_stretch; }
    Memo& setStretch(bool on) { m_stretch = on; return *this; }

    bool isFlow() const override { return m_stretch; }

private:
    QString m_field;
    QString m_text;
    bool m_stretch = true;
};

} // namespace trep
