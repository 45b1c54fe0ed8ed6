#pragma once
#include "platform/report/Band.h"

namespace trep {

// Rows with the same value of a field, between a header and a footer band.
class Group {
public:
    explicit Group(const QString& field)
        : m_field(field), m_header(BandKind::GroupHeader), m_footer(BandKind::GroupFooter) {}
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    const QString& field() const { return m_field; }
    Band& header() { return m_header; }
    const Band& header() const { return m_header; }
    Band& footer() { return m_footer; }
    const Band& footer() const { return m_footer; }

    // A group that does not fit in the rest of the page starts on the next one,
    // unless it is taller than a whole page.
    bool keepTogether() const { return m_keepTogether; }
    Group& setKeepTogether(bool on = true) { m_keepTogether = on; return *this; }

    // The header prints again at the top of each page the group runs onto.
    bool reprintHeaderOnNewPage() const { return m_reprint; }
    Group& setReprintHeaderOnNewPage(bool on = true) { m_reprint = on; return *this; }

    // Each group after the first starts a new page.
    bool startNewPage() const { return m_newPage; }
    Group& setStartNewPage(bool on = true) { m_newPage = on; return *this; }

private:
    QString m_field;
    Band m_header;
    Band m_footer;
    bool m_keepTogether = false;
    bool m_reprint = false;
    bool m_newPage = false;
};

} // namespace trep
