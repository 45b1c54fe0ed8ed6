/*
 * Gives a report's paper size and Qt page layout; A4 of 210 x 297 mm becomes 297 x 210 in
 * landscape.
 */
#include "platform/report/PageSetup.h"

namespace trep {

PageSetup PageSetup::a4Portrait(const QMarginsF& marginsMm)
{
    PageSetup p;
    p.marginsMm = marginsMm;
    return p;
}

PageSetup PageSetup::a4Landscape(const QMarginsF& marginsMm)
{
    PageSetup p;
    p.orientation = QPageLayout::Landscape;
    p.marginsMm = marginsMm;
    return p;
}

QSizeF PageSetup::sizeMm() const
{
    const QSizeF s = QPageSize(paper).size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

QPageLayout PageSetup::pageLayout() const
{
    // The paper goes in unrotated, since QPageLayout applies the orientation itself.
    return QPageLayout(QPageSize(paper), orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace trep
