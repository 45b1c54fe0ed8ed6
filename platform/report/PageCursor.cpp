/*
 * Steps the layout from page to page: begin opens the first page, newPage closes one and opens the
 * next, and finish closes the last.
 */
#include "platform/report/PageCursor.h"

#include "platform/report/Document.h"

namespace trep {

PageCursor::PageCursor(Document& document, double topMm, double limitMm)
    : m_document(document)
    , m_top(topMm)
    , m_limit(limitMm)
    , m_bodyTop(topMm)
    , m_y(topMm)
{
}

void PageCursor::setHooks(Hook pageEnd, Hook pageStart)
{
    m_pageEnd = std::move(pageEnd);
    m_pageStart = std::move(pageStart);
}

void PageCursor::begin()
{
    startPage();
}

void PageCursor::newPage()
{
    {
        // The inner block lifts this suspension before the next page starts.
        Suspend guard(*this);
        if (m_pageEnd)
            m_pageEnd();
    }
    startPage();
}

void PageCursor::finish()
{
    Suspend guard(*this);
    if (m_pageEnd)
        m_pageEnd();
}

void PageCursor::startPage()
{
    m_document.addPage();
    ++m_page;
    m_y = m_top;
    // A provisional entry, so contentTop() works while the page-start hook runs; markContentTop
    // then replaces it.
    m_contentTops.push_back(m_top);
    Suspend guard(*this);
    if (m_pageStart)
        m_pageStart();
    markContentTop();
}

void PageCursor::markContentTop()
{
    m_contentTops[static_cast<size_t>(m_page)] = m_y;
}

} // namespace trep
