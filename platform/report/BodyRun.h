#pragma once
#include "platform/report/DisplayMask.h"
#include "platform/report/Font.h"

#include <QString>
#include <QVariant>

#include <unordered_map>
#include <vector>

namespace trep {

class Band;
class Component;
class Container;
class DBCalc;
class DBText;
class Pipeline;
class ReportBody;
class SystemVariable;
struct LayoutContext;

// One printing of a report body over its pipeline: walks the rows, opens and
// closes groups, keeps the running totals, and gives the components their
// values for the current row. Sub-reports get a fresh run each time they print.
class BodyRun {
public:
    // Field, mask and font of a component, resolved once.
    struct Binding {
        QString field;
        int column = -1;
        QString maskSource;
        DisplayMask mask;
        Font font;
        int fontIndex = -1;
    };

    BodyRun(LayoutContext& context, const ReportBody& body, double originX, bool isMain = false);
    BodyRun(const BodyRun&) = delete;
    BodyRun& operator=(const BodyRun&) = delete;

    void run();
    // Height of the whole body, page breaks aside.
    double measure();
    // Height of the title with the first row's headers and detail: what must
    // fit for the body to start on a page.
    double lead();

    int row() const { return m_row; }
    QVariant value(int column) const;
    Binding& bind(const Component& c, const QString& field, const QString& mask, const Font& font);
    double calcValue(const DBCalc& calc) const;
    // True when the text equals what the component printed last (so it is not
    // printed again); remembers it otherwise.
    bool isRepeat(const DBText& c, const QString& text);
    QString systemText(const SystemVariable& variable, int page, Binding& binding) const;

    // A new page started: reprint open group headers that ask for it.
    void onNewPage();

private:
    struct CalcState {
        const DBCalc* calc;
        int column;
        int resetLevel;  // -1: never
        double sum = 0, min = 0, max = 0;
        long long count = 0, rows = 0;
    };

    int rowCount() const;
    int resolve(const QString& field) const;
    void collectCalcs(const Container& container, int resetLevel);
    void resetCalcs(int level);
    void accumulate();
    void resetRepeats() { m_lastPrinted.clear(); }

    bool startsGroup(int level, int row) const;
    int firstLevelStarting(int row) const;
    int firstLevelEnding(int row) const;
    int groupEnd(int level, int row) const;

    void startGroup(int level);
    void printBand(const Band& band, bool runHandler = true);
    double measureGroup(int level, int first, int last, double cap);
    double groupLead(int level);

    LayoutContext& m_ctx;
    const ReportBody& m_body;
    const Pipeline* m_pipeline;
    double m_x;
    int m_row = 0;
    std::vector<int> m_groupColumns;
    std::vector<bool> m_open;
    bool m_pastTitle = false;  // the title is printed and the rows run
    std::vector<CalcState> m_calcs;
    std::unordered_map<const DBCalc*, size_t> m_calcIndex;
    std::unordered_map<const Component*, Binding> m_bindings;
    std::unordered_map<const DBText*, QString> m_lastPrinted;
};

} // namespace trep
