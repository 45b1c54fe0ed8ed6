#pragma once
#include "platform/report/TextComponent.h"

namespace trep {

class Group;

enum class CalcFunction { Sum, Average, Count, Minimum, Maximum };

// A total over the rows printed so far: sum, average, count, minimum or maximum
// of a field. Placed in a group header or footer it starts again with each of
// that group's groups; elsewhere it covers the whole body, unless a reset group
// is given. Null values are left out of sums, averages, minimums and maximums;
// Count counts rows.
class DBCalc : public TextComponentOf<DBCalc> {
public:
    DBCalc(const QRectF& rectMm, CalcFunction function, const QString& field, const Font& font, Align alignment,
           const QString& mask)
        : TextComponentOf(Kind::DBCalc, rectMm, font, alignment), m_function(function), m_field(field), m_mask(mask) {}

    CalcFunction function() const { return m_function; }
    const QString& field() const { return m_field; }

    const QString& mask() const { return m_mask; }
    DBCalc& setMask(const QString& mask) { m_mask = mask; return *this; }

    bool blankWhenZero() const { return m_blankWhenZero; }
    DBCalc& setBlankWhenZero(bool on = true) { m_blankWhenZero = on; return *this; }

    const Group* resetGroup() const { return m_resetGroup; }
    DBCalc& setResetGroup(const Group* group) { m_resetGroup = group; return *this; }

private:
    CalcFunction m_function;
    QString m_field;
    QString m_mask;
    bool m_blankWhenZero = false;
    const Group* m_resetGroup = nullptr;
};

} // namespace trep
