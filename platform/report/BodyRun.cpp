/*
 * Drives one report body through its rows: title first, then for each row the headers of groups
 * that begin, the detail band and the footers of groups that end, and last the summary. The
 * current row, the open groups and the running totals live in the object, and bands read them
 * while they are laid out, so the row must be set before a band is printed or measured. Placement
 * is left to the band layout and page breaks to the shared cursor. The measuring methods walk the
 * same structure without printing and put the row back afterwards. Calculations and group columns
 * are bound once, at construction.
 */
#include "platform/report/BodyRun.h"

#include "platform/report/LayoutContext.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Region.h"
#include "platform/report/ReportBody.h"
#include "platform/report/ReportDefinition.h"
#include "platform/report/ReportError.h"

#include <limits>

namespace trep {

namespace {

// Keeps the current row across a measurement.
class RowGuard {
public:
    // Holds a reference to the caller's row, so the destructor puts the saved value back even when
    // measuring throws.
    explicit RowGuard(int& row) : m_row(row), m_saved(row) {}
    ~RowGuard() { m_row = m_saved; }
    RowGuard(const RowGuard&) = delete;
    RowGuard& operator=(const RowGuard&) = delete;

private:
    int& m_row;
    int m_saved;
};

// Unregisters a run from the active bodies on every path.
class ActiveGuard {
public:
    // The destructor pops whatever entry is last, not this run in particular, so guards on one
    // list must end in the reverse order of their creation. Nested runs on the stack do this by
    // themselves.
    ActiveGuard(std::vector<BodyRun*>& active, BodyRun* run) : m_active(active) { m_active.push_back(run); }
    ~ActiveGuard() { m_active.pop_back(); }
    ActiveGuard(const ActiveGuard&) = delete;
    ActiveGuard& operator=(const ActiveGuard&) = delete;

private:
    std::vector<BodyRun*>& m_active;
};

} // namespace

// Throws if a group field or a calculation's field cannot be resolved, so a wrong name there stops
// the report before a band is printed. Page header and footer calculations are gathered only for
// the main body, whose rows feed them.
BodyRun::BodyRun(LayoutContext& context, const ReportBody& body, double originX, bool isMain)
    : m_ctx(context)
    , m_body(body)
    , m_pipeline(body.pipeline())
    , m_x(originX)
{
    const auto& groups = body.groups();
    for (const auto& g : groups)
        m_groupColumns.push_back(resolve(g->field()));
    // Index i is the same group here, in m_groupColumns and in body.groups(); level 0 is the
    // outermost.
    m_open.assign(groups.size(), false);

    collectCalcs(body.title(), -1);
    collectCalcs(body.detail(), -1);
    collectCalcs(body.summary(), -1);
    for (size_t level = 0; level < groups.size(); ++level) {
        collectCalcs(groups[level]->header(), static_cast<int>(level));
        collectCalcs(groups[level]->footer(), static_cast<int>(level));
    }
    if (isMain) {
        collectCalcs(context.definition.pageHeader(), -1);
        collectCalcs(context.definition.pageFooter(), -1);
    }
}

// Without a pipeline the body counts as one row, so its detail band still prints once.
int BodyRun::rowCount() const
{
    return m_pipeline ? m_pipeline->rowCount() : 1;
}

int BodyRun::resolve(const QString& field) const
{
    const int column = m_pipeline ? m_pipeline->fieldIndex(field) : -1;
    if (column < 0)
        throw ReportError(QStringLiteral("Campo \"%1\" não encontrado no pipeline \"%2\".")
                              .arg(field, m_pipeline ? m_pipeline->name() : QString()));
    return column;
}

// Registers the calculations of a container, descending into regions. The level says which group
// start clears the total, and -1 means no group does. An explicit reset group replaces the level
// of the enclosing band; if it is not one of this body's groups, the level stays -1.
void BodyRun::collectCalcs(const Container& container, int resetLevel)
{
    for (const auto& c : container.components()) {
        if (c->kind() == Component::Kind::Region) {
            collectCalcs(static_cast<const Region&>(*c), resetLevel);
        } else if (c->kind() == Component::Kind::DBCalc) {
            const auto& calc = static_cast<const DBCalc&>(*c);
            int level = resetLevel;
            if (calc.resetGroup()) {
                level = -1;
                const auto& groups = m_body.groups();
                for (size_t i = 0; i < groups.size(); ++i)
                    if (groups[i].get() == calc.resetGroup())
                        level = static_cast<int>(i);
            }
            const int column = calc.function() == CalcFunction::Count && calc.field().isEmpty() ? -1
                                                                                                  : resolve(calc.field());
            // The map stores a position rather than a pointer, because m_calcs may reallocate as
            // it grows. The size must be read before the push.
            m_calcIndex[&calc] = m_calcs.size();
            m_calcs.push_back({&calc, column, level});
        }
    }
}

// A starting group clears its own totals and those of the groups inside it. With levels 0, 1 and
// 2, a start at level 1 clears 1 and 2 and leaves 0 running.
void BodyRun::resetCalcs(int level)
{
    for (CalcState& s : m_calcs) {
        if (s.resetLevel >= level && s.resetLevel >= 0) {
            s.sum = s.min = s.max = 0;
            s.count = s.rows = 0;
        }
    }
}

// Adds the current row to each calculation, so it must run exactly once per printed row. Rows are
// counted before the null and number checks, numeric values after them: for 10, null, 20 the rows
// are 3, the count 2 and the sum 30, which gives an average of 15.
void BodyRun::accumulate()
{
    for (CalcState& s : m_calcs) {
        ++s.rows;
        if (s.column < 0)
            continue;
        const QVariant v = value(s.column);
        if (v.isNull())
            continue;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            continue;
        s.sum += d;
        // The first number replaces the initial 0 instead of being compared with it; otherwise a
        // column holding only -5 would report a maximum of 0.
        s.min = s.count == 0 ? d : qMin(s.min, d);
        s.max = s.count == 0 ? d : qMax(s.max, d);
        ++s.count;
    }
}

// Gives the total as accumulated so far, or 0 for a calculation that was not collected at
// construction.
double BodyRun::calcValue(const DBCalc& calc) const
{
    const auto it = m_calcIndex.find(&calc);
    if (it == m_calcIndex.end())
        return 0;
    const CalcState& s = m_calcs[it->second];
    switch (calc.function()) {
    case CalcFunction::Sum: return s.sum;
    case CalcFunction::Average: return s.count ? s.sum / static_cast<double>(s.count) : 0.0;
    case CalcFunction::Count: return static_cast<double>(s.rows);
    case CalcFunction::Minimum: return s.min;
    case CalcFunction::Maximum: return s.max;
    }
    return 0;
}

QVariant BodyRun::value(int column) const
{
    return m_pipeline && column >= 0 ? m_pipeline->value(m_row, column) : QVariant();
}

// Caches font index, column and parsed mask per component. Each is compared with the arguments on
// every call and rebuilt only when it differs, so a property changed between two prints takes
// effect.
BodyRun::Binding& BodyRun::bind(const Component& c, const QString& field, const QString& mask, const Font& font)
{
    Binding& b = m_bindings[&c];
    if (b.fontIndex < 0 || b.font != font) {
        b.font = font;
        b.fontIndex = m_ctx.writer.fontIndex(font);
    }
    if (!field.isEmpty() && (b.column < 0 || b.field != field)) {
        b.column = resolve(field);
        b.field = field;
    }
    if (b.maskSource != mask) {
        b.mask = DisplayMask(mask);
        b.maskSource = mask;
    }
    return b;
}

// Remembers the text when it differs from the last one, so the call itself changes state: asking
// twice with the same new text answers false, then true.
bool BodyRun::isRepeat(const DBText& c, const QString& text)
{
    auto it = m_lastPrinted.find(&c);
    if (it != m_lastPrinted.end() && it->second == text)
        return true;
    m_lastPrinted[&c] = text;
    return false;
}

QString BodyRun::systemText(const SystemVariable& variable, int page, Binding& binding) const
{
    const QDateTime& t = m_ctx.printTime;
    const tapp::FormatSettings& fs = m_ctx.format;
    switch (variable.value()) {
    // The page argument counts from zero, so page 0 prints as 1.
    case SystemValue::PageNumber: return QString::number(page + 1);
    case SystemValue::PrintDate:
        return binding.mask.isEmpty() ? t.date().toString(fs.qtDatePattern()) : binding.mask.format(t, fs);
    case SystemValue::PrintTime:
        return binding.mask.isEmpty() ? t.time().toString(QStringLiteral("hh:mm")) : binding.mask.format(t, fs);
    case SystemValue::PrintDateTime:
        return binding.mask.isEmpty()
            ? t.date().toString(fs.qtDatePattern()) + QLatin1Char(' ') + t.time().toString(QStringLiteral("hh:mm"))
            : binding.mask.format(t, fs);
    case SystemValue::PageCount:
    case SystemValue::PageNofM: break;
    }
    return QString();
}

// A group is identified by its own field together with those of the groups around it. Going from
// (A, 1) to (B, 1) therefore starts a new inner group although the inner value is unchanged.
bool BodyRun::startsGroup(int level, int row) const
{
    if (row <= 0)
        return true;
    for (int l = 0; l <= level; ++l) {
        const int column = m_groupColumns[static_cast<size_t>(l)];
        if (m_pipeline->value(row, column) != m_pipeline->value(row - 1, column))
            return true;
    }
    return false;
}

// Returns the outermost level whose value changed, or the number of levels if none did, which
// leaves the caller's loop empty. From (A, 1) to (A, 2) it returns 1, so only the inner group
// starts. Row 0 starts every level.
int BodyRun::firstLevelStarting(int row) const
{
    const int levels = static_cast<int>(m_groupColumns.size());
    if (row <= 0)
        return 0;
    for (int l = 0; l < levels; ++l) {
        const int column = m_groupColumns[static_cast<size_t>(l)];
        if (m_pipeline->value(row, column) != m_pipeline->value(row - 1, column))
            return l;
    }
    return levels;
}

// A group ends where the next row would start it again, and the last row closes every level.
int BodyRun::firstLevelEnding(int row) const
{
    return row + 1 >= rowCount() ? 0 : firstLevelStarting(row + 1);
}

// Inclusive index of the last row that belongs to the same group as the given row.
int BodyRun::groupEnd(int level, int row) const
{
    const int n = rowCount();
    int r = row;
    while (r + 1 < n && !startsGroup(level, r + 1))
        ++r;
    return r;
}

// Only bands of the main body trigger the callback; bands of nested bodies do not.
void BodyRun::printBand(const Band& band, bool runHandler)
{
    m_ctx.bands.print(band, *this, m_x, runHandler);
    if (m_ctx.mainBody == this && m_ctx.mainBandPlaced)
        m_ctx.mainBandPlaced();
}

void BodyRun::run()
{
    ActiveGuard active(m_ctx.activeBodies, this);
    const int n = rowCount();
    if (n == 0 && !m_body.printWhenEmpty())
        return;
    m_row = 0;
    printBand(m_body.title());
    // Cleared on every way out: the body may be run again on a later page.
    struct PastTitle {
        bool& flag;
        ~PastTitle() { flag = false; }
    } pastTitle{m_pastTitle};
    // Set only once the title is printed, so that a page break inside the title does not make
    // onNewPage print it a second time.
    m_pastTitle = true;
    const auto& groups = m_body.groups();
    const int levels = static_cast<int>(groups.size());
    for (int row = 0; row < n; ++row) {
        m_row = row;
        for (int level = firstLevelStarting(row); level < levels; ++level)
            startGroup(level);
        // Must follow startGroup, which clears the totals; the other way round, the first row of
        // each group would be lost from them.
        accumulate();
        printBand(m_body.detail());
        const int closing = firstLevelEnding(row);
        // Footers close from the innermost group outwards, while m_row still points at the group's
        // last row. A group stays open until its footer is printed, so a footer that moves to a
        // new page can get its header reprinted above it.
        for (int level = levels - 1; level >= closing; --level) {
            printBand(groups[static_cast<size_t>(level)]->footer());
            m_open[static_cast<size_t>(level)] = false;
        }
    }
    m_row = qMax(0, n - 1);
    printBand(m_body.summary());
}

// Decides whether the group begins on this page, then prints its header. The group is marked open
// only at the end, so a page break made in here does not also reprint the header that is about to
// be printed.
void BodyRun::startGroup(int level)
{
    const Group& group = *m_body.groups()[static_cast<size_t>(level)];
    PageCursor& cursor = m_ctx.cursor;
    if (group.startNewPage() && m_row > 0 && cursor.canBreak())
        cursor.newPage();
    resetCalcs(level);
    resetRepeats();
    // The handler runs before measuring so that the height reflects its changes, and printBand is
    // then told not to run it again.
    group.header().runBeforePrint(m_row);
    double need = groupLead(level);
    if (group.keepTogether()) {
        const double whole = measureGroup(level, m_row, groupEnd(level, m_row), cursor.fullHeight());
        // A group taller than a whole page cannot be kept together. With 300 needed and 250
        // available, the requirement falls back to groupLead.
        if (whole <= cursor.fullHeight())
            need = whole;
    }
    // Breaking helps only if the block fits on an empty page. The small tolerance keeps rounding
    // from ruling out a block exactly one page high.
    if (!cursor.fits(need) && need <= cursor.fullHeight() + 1e-6 && cursor.canBreak())
        cursor.newPage();
    printBand(group.header(), false);
    m_open[static_cast<size_t>(level)] = true;
}

// Height of the headers from this level inwards plus the unsplittable start of the detail, so that
// headers are not left alone at the bottom of a page. Headers of 10 and 8 with a detail start of 5
// need 23.
double BodyRun::groupLead(int level)
{
    const auto& groups = m_body.groups();
    double h = 0;
    for (size_t l = static_cast<size_t>(level); l < groups.size(); ++l)
        h += m_ctx.bands.measure(groups[l]->header(), *this);
    return h + m_ctx.bands.lead(m_body.detail(), *this);
}

// Height of the group spanning rows first to last. Adding stops once cap is passed, so the result
// is exact only up to cap; beyond it, it only tells that the group is too tall. Inner groups
// receive the remaining allowance, cap - h.
double BodyRun::measureGroup(int level, int first, int last, double cap)
{
    RowGuard guard(m_row);
    const auto& groups = m_body.groups();
    const Group& group = *groups[static_cast<size_t>(level)];
    BandLayout& bands = m_ctx.bands;
    m_row = first;
    double h = bands.measure(group.header(), *this);
    if (static_cast<size_t>(level) + 1 < groups.size()) {
        for (int r = first; r <= last && h <= cap;) {
            const int end = qMin(groupEnd(level + 1, r), last);
            h += measureGroup(level + 1, r, end, cap - h);
            r = end + 1;
        }
    } else {
        for (int r = first; r <= last && h <= cap; ++r) {
            m_row = r;
            h += bands.measure(m_body.detail(), *this);
        }
    }
    // The footer is measured on the group's last row because run() prints it there.
    m_row = last;
    return h + bands.measure(group.footer(), *this);
}

// Repeats the band order of run() without page breaks, so a change to that order has to be made in
// both places.
double BodyRun::measure()
{
    RowGuard guard(m_row);
    BandLayout& bands = m_ctx.bands;
    const int n = rowCount();
    if (n == 0)
        return m_body.printWhenEmpty() ? bands.measure(m_body.title(), *this) + bands.measure(m_body.summary(), *this)
                                       : 0.0;
    const auto& groups = m_body.groups();
    const int levels = static_cast<int>(groups.size());
    m_row = 0;
    double h = bands.measure(m_body.title(), *this);
    for (int row = 0; row < n; ++row) {
        m_row = row;
        for (int level = firstLevelStarting(row); level < levels; ++level)
            h += bands.measure(groups[static_cast<size_t>(level)]->header(), *this);
        h += bands.measure(m_body.detail(), *this);
        const int closing = firstLevelEnding(row);
        for (int level = levels - 1; level >= closing; --level)
            h += bands.measure(groups[static_cast<size_t>(level)]->footer(), *this);
    }
    m_row = n - 1;
    return h + bands.measure(m_body.summary(), *this);
}

// Space needed to begin the body: title, all group headers, since row 0 opens each of them, and
// the first part of the detail. An empty body that still prints goes from the title straight to
// the summary.
double BodyRun::lead()
{
    RowGuard guard(m_row);
    BandLayout& bands = m_ctx.bands;
    m_row = 0;
    const int n = rowCount();
    if (n == 0)
        return m_body.printWhenEmpty() ? bands.measure(m_body.title(), *this) + bands.lead(m_body.summary(), *this)
                                       : 0.0;
    double h = bands.measure(m_body.title(), *this);
    for (const auto& g : m_body.groups())
        h += bands.measure(g->header(), *this);
    return h + bands.lead(m_body.detail(), *this);
}

// Forgets the last printed texts so that suppressed repeats show again on the new page, then
// reprints the title and the headers of open groups, outermost first. Each starts at the bottom of
// the one before, and placeFixed keeps them from causing another page break.
void BodyRun::onNewPage()
{
    resetRepeats();
    const Band& title = m_body.title();
    if (m_pastTitle && m_body.reprintTitleOnNewPage() && title.isVisible())
        m_ctx.cursor.setY(m_ctx.bands.placeFixed(title, *this, m_x, m_ctx.cursor.y()));
    const auto& groups = m_body.groups();
    for (size_t level = 0; level < groups.size(); ++level) {
        if (m_open[level] && groups[level]->reprintHeaderOnNewPage()) {
            const Band& header = groups[level]->header();
            if (header.isVisible())
                m_ctx.cursor.setY(m_ctx.bands.placeFixed(header, *this, m_x, m_ctx.cursor.y()));
        }
    }
}

} // namespace trep
