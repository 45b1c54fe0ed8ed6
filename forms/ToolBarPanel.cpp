/*
 * Builds a white toolbar panel and places its three parts by hand. Buttons and dividers go into a
 * horizontal layout that ends in a stretch, and the methods that add items keep that stretch last.
 * resizeEvent sets the geometry of the parts, since no layout manages the panel itself.
 */
#include "forms/ToolBarPanel.h"

#include "forms/FormStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>

namespace {

constexpr int kTopStripHeight = 5;
constexpr int kToolBarHeight = 30;
constexpr int kBevelHeight = 3;
constexpr int kDividerWidth = 8;

// A lowered line along the bottom edge, as the toolbar's lower border.
class BottomLine : public QWidget {
public:
    explicit BottomLine(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Bevel_Panel")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // In a 3-pixel-high widget the dark line falls on row 1 and the light one on row 2; row 0
        // stays unpainted, so the toolbar shows through where the two overlap.
        const int y = height() - 2;
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(0, y, width() - 1, y);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, y + 1, width() - 1, y + 1);
    }
};

} // namespace

TToolBarPanel::TToolBarPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel_ToolBar"));
    setFixedHeight(kHeight);
    formstyle::makeWhite(this);

    m_topStrip = new QWidget(this);
    m_topStrip->setObjectName(QStringLiteral("Panel_TopToolBar"));
    formstyle::makeWhite(m_topStrip);

    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    formstyle::makeWhite(m_toolBar);
    m_items = new QHBoxLayout(m_toolBar);
    m_items->setContentsMargins(0, 0, 0, 0);
    m_items->setSpacing(0);
    m_items->addStretch(1);

    m_bevel = new BottomLine(this);
}

void TToolBarPanel::addItem(QWidget* item) { insertItem(m_items->count() - 1, item); }

void TToolBarPanel::insertItem(int index, QWidget* item)
{
    const int last = m_items->count() - 1;  // the stretch stays at the end
    // A negative index would make Qt append after the stretch, so it is raised to 0; one past the
    // end is lowered to the stretch's own position, just before it.
    m_items->insertWidget(qBound(0, index, last), item, 0, Qt::AlignVCenter);
}

int TToolBarPanel::indexOf(QWidget* item) const { return m_items->indexOf(item); }

QFrame* TToolBarPanel::addDivider(const QString& name)
{
    auto* divider = new QFrame(m_toolBar);
    divider->setObjectName(name);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    // 24 pixels high, so centring leaves 3 above and below in the 30-pixel row.
    divider->setFixedSize(kDividerWidth, kToolBarHeight - 6);
    addItem(divider);
    return divider;
}

void TToolBarPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bottom line overlaps the toolbar's last pixel, as the 37-pixel panel
    // holds 5 + 30 + 3 pixels of parts.
    m_topStrip->setGeometry(0, 0, width(), kTopStripHeight);
    m_toolBar->setGeometry(0, kTopStripHeight, width(), kToolBarHeight);
    m_bevel->setGeometry(0, height() - kBevelHeight, width(), kBevelHeight);
    m_bevel->raise();
}
