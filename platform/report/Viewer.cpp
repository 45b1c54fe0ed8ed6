#include "platform/report/Viewer.h"

#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace trep {

Viewer::Viewer(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void Viewer::setReport(Report* report)
{
    m_report = report;
    if (report) {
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
    m_page = 0;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(absolutePageNo());
    emit statusChanged(statusText());
}

void Viewer::firstPage()
{
    showPage(0);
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
    const int target = qBound(0, index, pageCount() - 1);
    if (target == m_page)
        return;
    m_page = target;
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
    m_zoomPercentage = qBound(1, percent, 1000);
    setZoomSetting(ZoomSetting::Percentage);
}

QSizeF Viewer::pageSizeMm() const
{
    return m_document ? m_document->pageSizeMm : QSizeF(210, 297);
}

double Viewer::pixelsPerMm() const
{
    const QSizeF page = pageSizeMm();
    const double availableW = qMax(1, viewport()->width() - 2 * m_deadSpace);
    const double availableH = qMax(1, viewport()->height() - 2 * m_deadSpace);
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth: return availableW / page.width();
    case ZoomSetting::WholePage: return qMin(availableW / page.width(), availableH / page.height());
    case ZoomSetting::Percentage: break;
    }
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
    horizontalScrollBar()->setRange(0, qMax(0, contentW - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, qMax(0, contentH - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void Viewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void Viewer::scrollContentsBy(int, int)
{
    viewport()->update();
}

void Viewer::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (!m_document || pageCount() == 0)
        return;
    const double scale = pixelsPerMm();
    const QSizeF page = pageSizeMm();
    const QSizeF pagePx(page.width() * scale, page.height() * scale);
    const double contentW = pagePx.width() + 2 * m_deadSpace;
    const double left = contentW < viewport()->width() ? (viewport()->width() - pagePx.width()) / 2
                                                         : m_deadSpace - horizontalScrollBar()->value();
    const QPointF origin(left, m_deadSpace - verticalScrollBar()->value());
    const QRectF pageRect(origin, pagePx);
    painter.fillRect(pageRect.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(pageRect, palette().color(QPalette::Base));
    painter.setClipRect(pageRect);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PagePainter(*m_document, painter, scale, origin).paint(m_page);
}

} // namespace trep
