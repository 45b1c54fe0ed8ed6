#pragma once
#include "platform/report/Font.h"
#include "platform/report/Page.h"

#include <QImage>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace trep {

// The laid-out report: its pages, and the fonts and pictures they refer to by
// index. A layout that streams its pages hands the finished ones on and drops
// them: such a document still counts every page but holds only the last few
// (or none once the layout is over).
class Document {
public:
    QSizeF pageSizeMm{210, 297};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString title;

    // Every page laid out, held or not.
    int pageCount() const { return m_firstHeld + heldPageCount(); }
    int heldPageCount() const { return static_cast<int>(m_pages.size()); }
    bool holdsAllPages() const { return m_firstHeld == 0; }
    // Throws std::out_of_range for a page that was handed on.
    Page& page(int index) { return m_pages.at(heldIndex(index)); }
    const Page& page(int index) const { return m_pages.at(heldIndex(index)); }
    Page& addPage();

    // Hands the held pages before `index` to `take`, in page order, and drops
    // them.
    using PageTaker = std::function<void(const Document& document, const Page& page)>;
    void releasePagesBefore(int index, const PageTaker& take);

    int fontIndex(const Font& font);
    const std::vector<Font>& fonts() const { return m_fonts; }

    // Pictures are stored once however many pages show them.
    std::uint32_t imageIndex(const QImage& image);
    const std::vector<QImage>& images() const { return m_images; }

private:
    size_t heldIndex(int index) const { return static_cast<size_t>(static_cast<long long>(index) - m_firstHeld); }

    std::deque<Page> m_pages;
    int m_firstHeld = 0;
    std::vector<Font> m_fonts;
    std::vector<QImage> m_images;
};

} // namespace trep
