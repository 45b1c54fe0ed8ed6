#pragma once
#include "platform/report/Document.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <memory>

namespace trep {

class Report;

// Shows a laid-out document one page at a time, painted from its display list
// (scrolling and zooming never lay anything out again). The page sits on a
// grey surround of deadSpace pixels; the scroll bars move over the page.
class Viewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    explicit Viewer(QWidget* parent = nullptr);

    // The viewer becomes the report's screen device: printing the report with
    // the Screen device shows it here. The report must outlive the viewer's
    // use of it (print() sends to it).
    void setReport(Report* report);
    Report* report() const { return m_report; }

    void setDocument(std::shared_ptr<const Document> document);
    std::shared_ptr<const Document> document() const { return m_document; }

    int pageCount() const { return m_document ? m_document->pageCount() : 0; }
    // Current page, from 1; 0 with no document.
    int absolutePageNo() const { return m_document ? m_page + 1 : 0; }

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Numbers outside 1..pageCount go to the nearest page.
    void gotoPage(int pageNo);

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const { return m_zoomPercentage; }
    // Also switches the zoom setting to Percentage.
    void setZoomPercentage(int percent);
    // Screen pixels per millimetre at the current zoom.
    double pixelsPerMm() const;

    // "Página 2 de 5".
    QString statusText() const;
    // Height of the area the page shows in.
    int clientHeight() const { return viewport()->height(); }

    int deadSpace() const { return m_deadSpace; }
    void setDeadSpace(int pixels);

    // Prints the attached report's document on the printer; signals first.
    void print();

    // Links of the current page (areas the report attached a value to). Over
    // one the mouse pointer becomes a hand and the tool tip shows
    // linkToolTip(); a click activates it. While the page has links the
    // viewer is a stop of the Tab chain: Tab and Shift+Tab, Down and Up move
    // a highlighted current link through them (Tab leaves after the last),
    // Enter or Space activates it. Without links it takes no focus.
    int linkCount() const;
    // Link under a point of the viewport, or -1.
    int linkAt(const QPoint& viewportPos) const;
    // Where a link shows in the viewport, at the current zoom and scroll.
    QRect linkRect(int index) const;
    QVariant linkTarget(int index) const;
    // -1: none.
    int currentLink() const { return m_currentLink; }
    // Highlights the link and scrolls it into view; -1 clears.
    void setCurrentLink(int index);
    // Makes the link current and signals its value.
    void activateLink(int index);

    const QString& linkToolTip() const { return m_linkToolTip; }
    void setLinkToolTip(const QString& text) { m_linkToolTip = text; }

signals:
    void pageChanged(int pageNo);
    void statusChanged(const QString& text);
    void printRequested();
    void linkActivated(const QVariant& target);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showPage(int index);
    void updateScrollBars();
    QSizeF pageSizeMm() const;
    // Viewport position of the page's top left at the current zoom and scroll.
    QPointF pageOrigin() const;
    const Page* currentPageData() const;
    // Enters a new page: no current link, and a Tab stop only with links.
    void resetLinks();
    void showLinkToolTip(int index);

    std::shared_ptr<const Document> m_document;
    Report* m_report = nullptr;
    int m_page = 0;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercentage = 100;
    int m_deadSpace = 30;
    int m_currentLink = -1;
    int m_pressedLink = -1;
    QString m_linkToolTip;
};

} // namespace trep
