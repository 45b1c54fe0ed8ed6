/*
 * Keeps a page's characters in one pool that text runs address by offset and length, and answers
 * searches over runs and links.
 */
#include "platform/report/Page.h"

namespace trep {

std::uint32_t Page::store(QStringView text)
{
    // Taken before appending: with 5 characters stored, the next text starts at 5. An offset stays
    // valid when the pool grows, while a view into it may not.
    const auto offset = static_cast<std::uint32_t>(m_chars.size());
    m_chars.append(text);
    return offset;
}

int Page::find(QStringView text) const
{
    for (size_t i = 0; i < texts.size(); ++i)
        if (this->text(texts[i]) == text)
            return static_cast<int>(i);
    return -1;
}

std::vector<QString> Page::allTexts() const
{
    std::vector<QString> out;
    out.reserve(texts.size());
    for (const TextRun& run : texts)
        out.push_back(text(run).toString());
    return out;
}

// Where areas overlap, the first one stored wins.
int Page::linkAt(const QPointF& pointMm) const
{
    // Half-open areas: of two rows that meet, the lower one owns the edge.
    for (size_t i = 0; i < links.size(); ++i) {
        const QRectF& r = links[i].rect;
        if (pointMm.x() >= r.left() && pointMm.x() < r.right() && pointMm.y() >= r.top() && pointMm.y() < r.bottom())
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace trep
