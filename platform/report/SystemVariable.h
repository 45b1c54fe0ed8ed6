#pragma once
#include "platform/report/TextComponent.h"

namespace trep {

enum class SystemValue { PageNumber, PageCount, PageNofM, PrintDate, PrintTime, PrintDateTime };

// Page numbers and the print date and time. The page count is known only when
// the whole report is laid out; every page shows the final count.
class SystemVariable : public TextComponentOf<SystemVariable> {
public:
    SystemVariable(const QRectF& rectMm, SystemValue value, const Font& font, Align alignment)
        : TextComponentOf(Kind::SystemVariable, rectMm, font, alignment), m_value(value) {}

    SystemValue value() const { return m_value; }

    // Date/time mask; empty means the short date format and "HH:MM".
    const QString& mask() const { return m_mask; }
    SystemVariable& setMask(const QString& mask) { m_mask = mask; return *this; }

    // Pattern of PageNofM: %1 the page, %2 the page count.
    const QString& pageNofMFormat() const { return m_pageNofM; }
    SystemVariable& setPageNofMFormat(const QString& pattern) { m_pageNofM = pattern; return *this; }

    bool needsPageCount() const { return m_value == SystemValue::PageCount || m_value == SystemValue::PageNofM; }

private:
    SystemValue m_value;
    QString m_mask;
    QString m_pageNofM = QStringLiteral("Página %1 de %2");
};

} // namespace trep
