#pragma once
#include "platform/report/Container.h"

#include <QVariant>

#include <functional>

namespace trep {

enum class BandKind { PageHeader, Title, Detail, GroupHeader, GroupFooter, Summary, PageFooter };

// A horizontal strip printed at a point of the report. Its height is the
// designed one, or more when memos, regions or sub-reports in it grow.
class Band : public Container {
public:
    explicit Band(BandKind kind, double heightMm = 0) : m_kind(kind), m_height(heightMm) {}

    BandKind kind() const { return m_kind; }

    double height() const { return m_height; }
    Band& setHeight(double heightMm) { m_height = heightMm; return *this; }

    bool isVisible() const { return m_visible; }
    Band& setVisible(bool visible) { m_visible = visible; return *this; }

    // Makes the printed band a link: its area on the page (its printed height,
    // across the width its visible components take) carries this value, which
    // a viewer hands back when the area is clicked. A before-print handler may
    // set it row by row; a null value makes no link. Painting never shows it.
    const QVariant& link() const { return m_link; }
    Band& setLink(const QVariant& link) { m_link = link; return *this; }

    // Runs each time just before the band prints: hide components, set texts,
    // load pictures. The row form gets the current row of the band's pipeline
    // (the main pipeline for page header and footer).
    using Handler = std::function<void()>;
    using RowHandler = std::function<void(int row)>;
    Band& setBeforePrint(RowHandler handler) { m_beforePrint = std::move(handler); return *this; }
    Band& setBeforePrint(Handler handler)
    {
        if (handler)
            m_beforePrint = [h = std::move(handler)](int) { h(); };
        else
            m_beforePrint = nullptr;
        return *this;
    }
    void runBeforePrint(int row) const
    {
        if (m_beforePrint)
            m_beforePrint(row);
    }

private:
    BandKind m_kind;
    double m_height;
    bool m_visible = true;
    QVariant m_link;
    RowHandler m_beforePrint;
};

} // namespace trep
