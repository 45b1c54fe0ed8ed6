#pragma once
#include <QRectF>
#include <QString>

#include <vector>

namespace trep {

class Band;
class BodyRun;
class Component;
class Container;
class Memo;
struct LayoutContext;

// Places bands and regions on the pages. Components keep their designed place
// relative to the band, except that whatever lies below a growing component
// (memo, region, sub-report) moves down by what it grew, or up when a region
// is hidden; beside it, things stay where it started. Growing components run
// over page breaks; a band that would not fit in the rest of the page but fits
// on a page of its own starts on the next page.
//
// Growing components are laid one below the other: a region or sub-report
// placed beside another one (overlapping its height) starts where the first
// ends. A memo beside a growing component prints whole where it starts.
class BandLayout {
public:
    explicit BandLayout(LayoutContext& context);

    // Runs the band's handler (unless already run), then prints it at the
    // cursor and moves the cursor below it.
    void print(const Band& band, BodyRun& run, double x0, bool runHandler = true);
    // Prints at y on the current page with page breaks off; returns the bottom.
    double placeFixed(const Band& band, BodyRun& run, double x0, double y);

    // Height the band would take, page breaks aside.
    double measure(const Band& band, BodyRun& run);
    // Height of the band's first part that cannot be split.
    double lead(const Band& band, BodyRun& run);

private:
    struct FlowMark {
        double top;
        double bottom;
        int page;
        double offset;  // page y = design y + offset
    };

    double placeContainer(const Container& container, double designHeight, BodyRun& run, double x0, double top,
                          bool skipBandStretchers);
    double measureContainer(const Container& container, double designHeight, BodyRun& run);
    double leadOfContainer(const Container& container, double designHeight, BodyRun& run);

    void placeStatic(const Component& c, BodyRun& run, int page, double x, double y);
    void placeStaticBand(const Band& band, BodyRun& run, double x0, double y, double height);
    void placeStretchers(const Band& band, double x0, int firstPage, double firstY, int lastPage, double lastY);
    void placeStretcher(const Component& c, int page, const QRectF& part, bool first, bool last);
    void placeLink(const Band& band, double x0, int firstPage, double firstY, int lastPage, double lastY);

    void runFlow(const Component& c, BodyRun& run, double x);
    double flowHeight(const Component& c, BodyRun& run);
    double flowLead(const Component& c, BodyRun& run);
    static double minimumFlowHeight(const Component& c);

    void placeMemoLines(const Memo& memo, BodyRun& run, double x);
    QStringList memoLines(const Memo& memo, BodyRun& run);
    double memoLineHeight(const Memo& memo, BodyRun& run);

    static std::vector<const Component*> byTop(const Container& container);
    static const FlowMark* besideFlow(const std::vector<FlowMark>& flows, double top);
    static bool stretchesWithBand(const Component& c);

    LayoutContext& m_ctx;
};

} // namespace trep
