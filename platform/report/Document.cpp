/*
 * Keeps the pages still held in a queue, with a count of those released so that page indexes stay
 * stable, and stores fonts and pictures once, under indexes that never change.
 */
#include "platform/report/Document.h"

namespace trep {

Page& Document::addPage()
{
    m_pages.emplace_back();
    return m_pages.back();
}

void Document::releasePagesBefore(int index, const PageTaker& take)
{
    // The page is handed over before it is dropped, so `take` must not keep the reference.
    while (m_firstHeld < index && !m_pages.empty()) {
        take(*this, m_pages.front());
        m_pages.pop_front();
        ++m_firstHeld;
    }
}

int Document::fontIndex(const Font& font)
{
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == font)
            return static_cast<int>(i);
    m_fonts.push_back(font);
    return static_cast<int>(m_fonts.size() - 1);
}

std::uint32_t Document::imageIndex(const QImage& image)
{
    // Comparing cache keys is cheap and catches shared copies; the pixel comparison finds equal
    // pictures loaded separately.
    for (size_t i = 0; i < m_images.size(); ++i)
        if (m_images[i].cacheKey() == image.cacheKey() || m_images[i] == image)
            return static_cast<std::uint32_t>(i);
    m_images.push_back(image);
    return static_cast<std::uint32_t>(m_images.size() - 1);
}

} // namespace trep
