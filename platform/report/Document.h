#pragma once
#include "platform/report/Font.h"
#include "platform/report/Page.h"

#include <QImage>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <deque>
#include <vector>

namespace trep {

// The laid-out report: its pages, and the fonts and pictures they refer to by
// index.
class Document {
public:
    QSizeF pageSizeMm{210, 297};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString title;

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    Page& page(int index) { return m_pages.at(static_cast<size_t>(index)); }
    const Page& page(int index) const { return m_pages.at(static_cast<size_t>(index)); }
    Page& addPage();

    int fontIndex(const Font& font);
    const std::vector<Font>& fonts() const { return m_fonts; }

    // Pictures are stored once however many pages show them.
    std::uint32_t imageIndex(const QImage& image);
    const std::vector<QImage>& images() const { return m_images; }

private:
    std::deque<Page> m_pages;
    std::vector<Font> m_fonts;
    std::vector<QImage> m_images;
};

} // namespace trep
