#include "platform/report/PagePainter.h"

#include "platform/report/Document.h"

#include <QPaintDevice>
#include <QFontMetricsF>
#include <QPainter>

namespace trep {

PagePainter::PagePainter(const Document& document, QPainter& painter, double pixelsPerMm, const QPointF& origin)
    : m_document(document)
    , m_painter(painter)
    , m_scale(pixelsPerMm)
    , m_origin(origin)
{
    // A point size is turned into pixels with the device's logical resolution;
    // scale it so that the glyphs come out at the layout's size.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    m_fontFactor = pixelsPerMm * 25.4 / (dpi > 0 ? dpi : 72);
    addNewFonts();
}

// A layout that streams its pages may meet new fonts after the first page
// was painted.
void PagePainter::addNewFonts()
{
    const std::vector<Font>& fonts = m_document.fonts();
    for (size_t i = m_fonts.size(); i < fonts.size(); ++i) {
        m_fonts.push_back(fonts[i].toQFont(fonts[i].pointSize * m_fontFactor));
        m_measures.emplace_back(fonts[i]);
    }
}

void PagePainter::paint(int pageIndex)
{
    paint(m_document.page(pageIndex));
}

void PagePainter::paint(const Page& page)
{
    addNewFonts();
    m_painter.save();
    paintBoxes(page);
    paintImages(page);
    paintLines(page);
    paintTexts(page);
    m_painter.restore();
}

void PagePainter::paintBoxes(const Page& page)
{
    for (const BoxRun& box : page.boxes) {
        const QRectF r(point(box.x, box.y), QSizeF(px(box.w), px(box.h)));
        if (qAlpha(box.fill) != 0)
            m_painter.fillRect(r, QColor::fromRgba(box.fill));
        if (qAlpha(box.stroke) != 0 && box.penMm > 0) {
            m_painter.setPen(QPen(QColor::fromRgba(box.stroke), px(box.penMm)));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(r);
        }
    }
}

void PagePainter::paintImages(const Page& page)
{
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const ImageRun& image : page.images)
        m_painter.drawImage(QRectF(point(image.x, image.y), QSizeF(px(image.w), px(image.h))),
                            m_document.images().at(image.image));
}

void PagePainter::paintLines(const Page& page)
{
    QRgb current = 0;
    float width = -1;
    for (const LineRun& line : page.lines) {
        if (line.color != current || line.widthMm != width) {
            current = line.color;
            width = line.widthMm;
            QPen pen(QColor::fromRgba(current), px(width));
            pen.setCapStyle(Qt::FlatCap);
            m_painter.setPen(pen);
        }
        m_painter.drawLine(point(line.x1, line.y1), point(line.x2, line.y2));
    }
}

void PagePainter::paintTexts(const Page& page)
{
    int font = -1;
    QRgb color = 0;
    bool first = true;
    for (const TextRun& run : page.texts) {
        if (run.length == 0)
            continue;
        if (run.font != font) {
            font = run.font;
            m_painter.setFont(m_fonts[static_cast<size_t>(font)]);
            const QRgb c = m_document.fonts()[static_cast<size_t>(font)].color.rgba();
            if (first || c != color) {
                color = c;
                m_painter.setPen(QColor::fromRgba(color));
                first = false;
            }
        }
        const QStringView text = page.text(run);
        drawRun(run, QString::fromRawData(reinterpret_cast<const QChar*>(text.utf16()), text.size()));
    }
}

// The layout measured the text with outline metrics; a screen font at a
// small size may come out wider (glyphs snapped to whole pixels). Such a text
// is condensed to the width the layout gave it, so it never runs over a
// column rule.
void PagePainter::drawRun(const TextRun& run, const QString& text)
{
    const QPointF at = point(run.textX, run.baseline);
    const double room = px(m_measures[run.font].width(text));
    const double width = QFontMetricsF(m_painter.font(), m_painter.device()).horizontalAdvance(text);
    if (room <= 0 || width <= room + 0.5) {
        m_painter.drawText(at, text);
        return;
    }
    m_painter.save();
    m_painter.translate(at);
    m_painter.scale(room / width, 1.0);
    m_painter.drawText(QPointF(0, 0), text);
    m_painter.restore();
}

} // namespace trep
