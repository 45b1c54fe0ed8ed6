#pragma once
#include <functional>
#include <vector>

namespace trep {

class Document;

// Where the layout stands: the current page and the vertical position on it,
// in millimetres from the page top. Starting a page runs the page-start hook
// (page header, reprinted group headers); ending one runs the page-end hook
// (page footer). While a hook runs, and inside a Suspend, no page break happens:
// what does not fit runs over.
class PageCursor {
public:
    using Hook = std::function<void()>;

    PageCursor(Document& document, double topMm, double limitMm);

    void setHooks(Hook pageEnd, Hook pageStart);

    void begin();
    void newPage();
    void finish();

    int page() const { return m_page; }
    double y() const { return m_y; }
    void setY(double y) { m_y = y; }
    void advance(double dy) { m_y += dy; }

    double top() const { return m_top; }
    // Bottom of the printable body: the top of the page footer.
    double limit() const { return m_limit; }
    double remaining() const { return m_limit - m_y; }
    // The body height of a fresh page, below the page header.
    double fullHeight() const { return m_limit - m_bodyTop; }
    // First free position of a page once its header and reprints are done.
    double contentTop() const { return contentTop(m_page); }
    double contentTop(int page) const { return m_contentTops.at(static_cast<size_t>(page)); }

    // Called by the page-start hook: after the page header, and after reprints.
    void markBodyTop() { m_bodyTop = m_y; }
    void markContentTop();

    bool atTop() const { return m_y <= contentTop() + 1e-6; }
    // A break helps only below the top of the page, and only when allowed.
    bool canBreakAt(double y) const { return m_suspended == 0 && y > contentTop() + 1e-6; }
    bool canBreak() const { return canBreakAt(m_y); }
    bool fits(double height) const { return m_y + height <= m_limit + 1e-6; }

    class Suspend {
    public:
        explicit Suspend(PageCursor& cursor) : m_cursor(cursor) { ++m_cursor.m_suspended; }
        ~Suspend() { --m_cursor.m_suspended; }
        Suspend(const Suspend&) = delete;
        Suspend& operator=(const Suspend&) = delete;

    private:
        PageCursor& m_cursor;
    };

private:
    void startPage();

    Document& m_document;
    double m_top;
    double m_limit;
    double m_bodyTop;
    double m_y;
    int m_page = -1;
    int m_suspended = 0;
    std::vector<double> m_contentTops;
    Hook m_pageEnd;
    Hook m_pageStart;
};

} // namespace trep
