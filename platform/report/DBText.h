#pragma once
#include "platform/report/TextComponent.h"

namespace trep {

// A field of the current row of its body's pipeline, through a display mask.
// In a group footer the current row is the group's last row.
class DBText : public TextComponentOf<DBText> {
public:
    DBText(const QRectF& rectMm, const QString& field, const Font& font, Align alignment, const QString& mask)
        : TextComponentOf(Kind::DBText, rectMm, font, alignment), m_field(field), m_mask(mask) {}

    const QString& field() const { return m_field; }
    DBText& setField(const QString& field) { m_field = field; return *this; }

    const QString& mask() const { return m_mask; }
    DBText& setMask(const QString& mask) { m_mask = mask; return *this; }

    // A numeric zero prints nothing.
    bool blankWhenZero() const { return m_blankWhenZero; }
    DBText& setBlankWhenZero(bool on = true) { m_blankWhenZero = on; return *this; }

    // Prints only when the text differs from the one printed before; the first
    // row of every group and of every page prints it again.
    bool printOnlyWhenChanged() const { return m_onlyWhenChanged; }
    DBText& setPrintOnlyWhenChanged(bool on = true) { m_onlyWhenChanged = on; return *this; }

private:
    QString m_field;
    QString m_mask;
    bool m_blankWhenZero = false;
    bool m_onlyWhenChanged = false;
};

} // namespace trep
