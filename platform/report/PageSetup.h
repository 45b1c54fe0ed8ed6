#pragma once
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>

namespace trep {

// Paper, orientation and margins of a report, in millimetres.
struct PageSetup {
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{6.35, 6.35, 6.35, 6.35};

    static PageSetup a4Portrait(const QMarginsF& marginsMm = {6.35, 6.35, 6.35, 6.35});
    static PageSetup a4Landscape(const QMarginsF& marginsMm = {6.35, 6.35, 6.35, 6.35});

    // Paper size as oriented.
    QSizeF sizeMm() const;
    // Width between the left and right margins.
    double printableWidthMm() const { return sizeMm().width() - marginsMm.left() - marginsMm.right(); }
    // The paper with no margins: the report places everything itself.
    QPageLayout pageLayout() const;
};

} // namespace trep
