/*
 * Caches one FontMeasure per font index, built on first use.
 */
#include "platform/report/TextMeasurer.h"

namespace trep {

FontMeasure& TextMeasurer::forFont(int fontIndex, const Font& font)
{
    const auto index = static_cast<size_t>(fontIndex);
    // Index 3 on an empty cache makes four slots, all null until asked for.
    if (index >= m_fonts.size())
        m_fonts.resize(index + 1);
    // The font matters only on an index's first call; later calls ignore it.
    if (!m_fonts[index])
        m_fonts[index] = std::make_unique<FontMeasure>(font);
    return *m_fonts[index];
}

} // namespace trep
