/*
 * Paints one page of a shared document in a scrolling viewport and lets its link areas be used by
 * mouse and keyboard. A document arrives through setDocument(), directly or from the report's
 * screen hook, and showPage() moves within it. Both drop the link state, because the link numbers
 * index into the current page. Painting, hit testing and link rectangles share pixelsPerMm() and
 * pageOrigin(), which compute from the present state, so a change of zoom, margin, page size or
 * viewport size has to be followed by updateScrollBars().
 */
#include "platform/report/Viewer.h"

#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace trep {

Viewer::Viewer(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    // Promises Qt that paintEvent() covers the exposed area itself, which is why it fills the
    // background even with no document.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    // Without tracking, moves arrive only while a button is held, and the pointer would not change
    // over links.
    viewport()->setMouseTracking(true);
    resetLinks();
}

void Viewer::setReport(Report* report)
{
    m_report = report;
    if (report) {
        // The report's hook can outlive the viewer. The QPointer becomes null when the viewer is
        // destroyed, and the call then does nothing.
        QPointer<Viewer> self(this);
        report->setScreenHook([self](std::shared_ptr<const Document> document) {
            if (self)
                self->setDocument(std::move(document));
        });
    }
}

void Viewer::setDocument(std::shared_ptr<const Document> document)
{
    m_document = std::move(document);
    // Reset before resetLinks(), which reads the new page's links to choose the focus policy. The
    // scroll ranges follow because the new document may have another page size.
    m_page = 0;
    resetLinks();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(absolutePageNo());
    emit statusChanged(statusText());
}

// The first page from its top, also when it is the page shown.
void Viewer::firstPage()
{
    showPage(0);
    verticalScrollBar()->setValue(0);
}

void Viewer::priorPage()
{
    showPage(m_page - 1);
}

void Viewer::nextPage()
{
    showPage(m_page + 1);
}

void Viewer::lastPage()
{
    showPage(pageCount() - 1);
}

void Viewer::gotoPage(int pageNo)
{
    showPage(pageNo - 1);
}

void Viewer::showPage(int index)
{
    if (!m_document || pageCount() == 0)
        return;
    // Stepping past either end changes nothing: on page 5 of 5, index 5 is clamped to 4, the page
    // already shown, so no signal goes out and the scroll position stays.
    const int target = qBound(0, index, pageCount() - 1);
    if (target == m_page)
        return;
    m_page = target;
    resetLinks();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(absolutePageNo());
    emit statusChanged(statusText());
}

void Viewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    updateScrollBars();
    viewport()->update();
}

void Viewer::setZoomPercentage(int percent)
{
    // Stored before the setting is switched, so the recalculation in setZoomSetting() already sees
    // it. 0 becomes 1, and 5000 becomes 1000.
    m_zoomPercentage = qBound(1, percent, 1000);
    setZoomSetting(ZoomSetting::Percentage);
}

QSizeF Viewer::pageSizeMm() const
{
    // With no document the size of an A4 sheet is used, so the zoom divisions still have a
    // non-zero divisor.
    return m_document ? m_document->pageSizeMm : QSizeF(210, 297);
}

double Viewer::pixelsPerMm() const
{
    const QSizeF page = pageSizeMm();
    // At least one pixel is left for the page, so a viewport smaller than its margins still gives
    // a positive scale. A width of 1000 with margins of 30 leaves 940, about 4.48 pixels per mm
    // for a 210 mm page.
    const double availableW = qMax(1, viewport()->width() - 2 * m_deadSpace);
    const double availableH = qMax(1, viewport()->height() - 2 * m_deadSpace);
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth: return availableW / page.width();
    case ZoomSetting::WholePage: return qMin(availableW / page.width(), availableH / page.height());
    case ZoomSetting::Percentage: break;
    }
    // At 96 dpi and 100 percent this is about 3.78 pixels per mm, so a 210 mm page is 794 pixels
    // wide.
    return logicalDpiX() / 25.4 * m_zoomPercentage / 100.0;
}

QString Viewer::statusText() const
{
    if (!m_document)
        return QString();
    return QStringLiteral("Página %1 de %2").arg(absolutePageNo()).arg(pageCount());
}

void Viewer::setDeadSpace(int pixels)
{
    m_deadSpace = qMax(0, pixels);
    updateScrollBars();
    viewport()->update();
}

void Viewer::print()
{
    // Goes out even when there is nothing to send, and directly connected slots run before the
    // check below.
    emit printRequested();
    if (m_report && m_document)
        m_report->send(Report::DeviceType::Printer);
}

void Viewer::updateScrollBars()
{
    const double scale = pixelsPerMm();
    const QSizeF page = pageSizeMm();
    const int contentW = qRound(page.width() * scale) + 2 * m_deadSpace;
    const int contentH = qRound(page.height() * scale) + 2 * m_deadSpace;
    const QSize view = viewport()->size();
    // The range is just the overflow: content 1400 wide in a view of 600 scrolls from 0 to 800,
    // and content that fits gets a range of 0.
    horizontalScrollBar()->setRange(0, qMax(0, contentW - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, qMax(0, contentH - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void Viewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The two fitted zoom settings depend on the viewport size, so a resize can change the scale
    // as well as the ranges.
    updateScrollBars();
}

void Viewer::scrollContentsBy(int, int)
{
    viewport()->update();
}

QPointF Viewer::pageOrigin() const
{
    const double pageW = pageSizeMm().width() * pixelsPerMm();
    const double contentW = pageW + 2 * m_deadSpace;
    // A page that fits with its margins is centred: 400 pixels in a view of 1000 start at 300. A
    // wider one starts at the margin, moved left by the scroll value.
    const double left = contentW < viewport()->width() ? (viewport()->width() - pageW) / 2
                                                         : m_deadSpace - horizontalScrollBar()->value();
    return QPointF(left, m_deadSpace - verticalScrollBar()->value());
}

void Viewer::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (!m_document || pageCount() == 0)
        return;
    const double scale = pixelsPerMm();
    const QSizeF page = pageSizeMm();
    const QPointF origin = pageOrigin();
    const QRectF pageRect(origin, QSizeF(page.width() * scale, page.height() * scale));
    painter.fillRect(pageRect.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(pageRect, palette().color(QPalette::Base));
    // Set only after the shadow is drawn, since the shadow lies partly outside the page and would
    // be cut away.
    painter.setClipRect(pageRect);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PagePainter(*m_document, painter, scale, origin).paint(m_page);

    // The current link is marked on the screen only; the page itself stays
    // as it prints.
    if (m_currentLink < 0)
        return;
    const QRect r = linkRect(m_currentLink);
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlpha(48);
    painter.fillRect(r, fill);
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight), 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A one pixel pen draws on the far side of the right and bottom edges, so the rectangle is
        // shrunk by one to keep the frame inside the fill.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// ---- Links --------------------------------------------------------------------

const Page* Viewer::currentPageData() const
{
    // Null without a document, and also for one with no pages, where m_page 0 is already past the
    // end. Callers use the pointer at once, as replacing m_document may free the page.
    return m_document && m_page < pageCount() ? &m_document->page(m_page) : nullptr;
}

int Viewer::linkCount() const
{
    const Page* page = currentPageData();
    return page ? static_cast<int>(page->links.size()) : 0;
}

int Viewer::linkAt(const QPoint& viewportPos) const
{
    const Page* page = currentPageData();
    if (!page || page->links.empty())
        return -1;
    const double scale = pixelsPerMm();
    // The reverse of linkRect(): with the origin at 30 and 4 pixels per mm, a point at 70 lies 10
    // mm into the page.
    const QPointF mm = (QPointF(viewportPos) - pageOrigin()) / scale;
    return page->linkAt(mm);
}

QRect Viewer::linkRect(int index) const
{
    const Page* page = currentPageData();
    if (!page || index < 0 || index >= linkCount())
        return QRect();
    const double scale = pixelsPerMm();
    const QRectF& mm = page->links[static_cast<size_t>(index)].rect;
    // Rounded outwards to whole pixels, so the highlight covers the full link area.
    return QRectF(pageOrigin() + mm.topLeft() * scale, mm.size() * scale).toAlignedRect();
}

QVariant Viewer::linkTarget(int index) const
{
    const Page* page = currentPageData();
    if (!page || index < 0 || index >= linkCount())
        return QVariant();
    return page->links[static_cast<size_t>(index)].target;
}

void Viewer::resetLinks()
{
    m_currentLink = -1;
    // Cancels a click when the page changes between press and release; the old number could match
    // a different link on the new page.
    m_pressedLink = -1;
    // Focus by Tab only: a click on the page leaves the keyboard where it was.
    setFocusPolicy(linkCount() > 0 ? Qt::TabFocus : Qt::NoFocus);
    viewport()->unsetCursor();
}

void Viewer::setCurrentLink(int index)
{
    if (index < -1 || index >= linkCount())
        return;
    m_currentLink = index;
    if (index >= 0) {
        // Into view, vertically: the rows of a table run down the page.
        const QRect r = linkRect(index);
        QScrollBar* vertical = verticalScrollBar();
        // Scrolls just far enough to leave half the dead space beside the link. With a margin of
        // 15 in a view of 600, a bottom edge at 650 adds 65 to the scroll value and ends up at
        // 585.
        const int margin = m_deadSpace / 2;
        if (r.top() < margin)
            vertical->setValue(vertical->value() + r.top() - margin);
        else if (r.bottom() > viewport()->height() - margin)
            vertical->setValue(vertical->value() + r.bottom() - viewport()->height() + margin);
    }
    viewport()->update();
}

void Viewer::activateLink(int index)
{
    if (index < 0 || index >= linkCount())
        return;
    setCurrentLink(index);
    emit linkActivated(linkTarget(index));
}

void Viewer::showLinkToolTip(int index)
{
    if (m_linkToolTip.isEmpty() || index < 0)
        return;
    const QRect r = linkRect(index);
    QToolTip::showText(viewport()->mapToGlobal(r.bottomLeft()), m_linkToolTip, viewport(), r);
}

bool Viewer::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = linkAt(help->pos());
        if (index >= 0 && !m_linkToolTip.isEmpty()) {
            QToolTip::showText(help->globalPos(), m_linkToolTip, viewport(), linkRect(index));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void Viewer::mouseMoveEvent(QMouseEvent* event)
{
    if (linkAt(event->position().toPoint()) >= 0)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QAbstractScrollArea::mouseMoveEvent(event);
}

void Viewer::mousePressEvent(QMouseEvent* event)
{
    // Another button stores -1, so pressing it also cancels a left click in progress.
    m_pressedLink = event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : -1;
    QAbstractScrollArea::mousePressEvent(event);
}

void Viewer::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken and cleared before the link is activated, so slots of linkActivated() run with no
    // press pending.
    const int pressed = m_pressedLink;
    m_pressedLink = -1;
    // A click is a press and a release on the same link.
    if (event->button() == Qt::LeftButton && pressed >= 0 && linkAt(event->position().toPoint()) == pressed) {
        activateLink(pressed);
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void Viewer::keyPressEvent(QKeyEvent* event)
{
    const int count = linkCount();
    // The keypad flag is masked out so that the keypad's Enter and arrows work too. With other
    // modifiers the key goes to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (count > 0 && plain) {
        switch (event->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
            const int step = event->key() == Qt::Key_Down ? 1 : -1;
            // With no current link, Down starts at the first and Up at the last. After that the
            // ends hold: with 3 links, Down on index 2 stays at 2.
            const int next = m_currentLink < 0 ? (step > 0 ? 0 : count - 1) : qBound(0, m_currentLink + step, count - 1);
            setCurrentLink(next);
            showLinkToolTip(next);
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            activateLink(m_currentLink);
            return;
        default:
            break;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void Viewer::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    const int count = linkCount();
    if (count == 0)
        return;
    // Tab enters at the first link and Shift+Tab at the last. Other reasons, such as the window
    // becoming active again, keep the current link if there is one.
    if (event->reason() == Qt::TabFocusReason)
        setCurrentLink(0);
    else if (event->reason() == Qt::BacktabFocusReason)
        setCurrentLink(count - 1);
    else if (m_currentLink < 0)
        setCurrentLink(0);
    showLinkToolTip(m_currentLink);
}

void Viewer::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The dotted frame is drawn only with focus, so a repaint has to remove it; the highlight fill
    // stays.
    viewport()->update();
}

// Tab walks the links of the page before it leaves the viewer.
bool Viewer::focusNextPrevChild(bool next)
{
    if (hasFocus()) {
        // With 3 links, Tab on index 2 gives 3 and Shift+Tab on index 0 gives -1. Both are out of
        // range and go to the base class, which moves the focus on.
        const int target = m_currentLink + (next ? 1 : -1);
        if (m_currentLink >= 0 && target >= 0 && target < linkCount()) {
            setCurrentLink(target);
            showLinkToolTip(target);
            return true;
        }
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

} // namespace trep
