/*
 * Generates demo cattle purchases and writes them to the database from order to payment. For each
 * purchase, day draws an Order in memory, then writes the order, its slaughter lots, the priced
 * lines with their carcass and cut weights, and last the settlement with its payments. Each step
 * uses what the one before produced: lots carry the head counts, the lines yield the gross value,
 * and the settlement turns that into the total that payments divide. Ids come from member counters
 * that run on across calls. Random draws are spread over all steps, so adding or moving one
 * changes the data that follows.
 */
#include "plantdb/DemoCattle.h"

#include "plantdb/DemoPayables.h"
#include "plantdb/DemoRandom.h"
#include "platform/app/WallClock.h"

#include <QtMath>

#include <cmath>

namespace plantdb {

namespace {

double cents(double value) { return std::round(value * 100.0) / 100.0; }
double tenths(double value) { return std::round(value * 10.0) / 10.0; }

// Kilograms in one arroba; it divides weights when the price is per arroba, and the price itself
// when it is per kilogram.
constexpr double kArroba = 15.0;
constexpr double kReferenceYield = 0.52;  // carcass over live weight, for live-weight prices
constexpr double kRuralLevy = 0.015;      // withheld from individuals
constexpr double kTraceabilityBonus = 4.0; // per head

// Quartering cuts and their share of the carcass.
const QList<QPair<QString, double>>& cuts()
{
    // The shares add up to 1.00, so the cuts of a carcass add up to its cold weight, apart from
    // rounding.
    static const QList<QPair<QString, double>> all = {
        {QStringLiteral("DIANTEIRO"), 0.38}, {QStringLiteral("TRASEIRO"), 0.48}, {QStringLiteral("PONTA DE AGULHA"), 0.14}};
    return all;
}

} // namespace

// Each column list sets the order in which the row calls further down give their values, so a
// column added here needs its value at the same place there.
DemoCattle::DemoCattle(QSqlDatabase& db, DemoRandom& random, const DemoCatalog& catalog, DemoPayables& payables,
                       QDate today)
    : m_random(random), m_catalog(catalog), m_payables(payables), m_today(today),
      m_order(db, QStringLiteral("talvo_pec.ORDEM_COMPRA_GADO"),
              {"ID_ORDEM_COMPRA_GADO", "CODIGO_EMPRESA", "NUMERO_ORDEM", "CODIGO_PECUARISTA", "DATA", "DATA_ABATE",
               "PESO_MORTO", "RASTREADO", "QUANTIDADE_PREVISTA", "ID_ASSESSOR", "VALOR_COMISSAO_CABECA", "KM_NEGOCIADO",
               "VALOR_FRETE", "ALIQUOTA_ICMS"}),
      m_plannedForm(db, QStringLiteral("talvo_pec.FORMA_PAGAMENTO_ORDEM_COMPRA"),
                    {"ID_ORDEM_COMPRA_GADO", "CODIGO_FORMA_PAGAMENTO", "PERCENTUAL"}),
      m_lot(db, QStringLiteral("talvo_pec.LOTE_ABATE"),
            {"ID_LOTE_ABATE", "ID_ORDEM_COMPRA_GADO", "NUMERO_LOTE", "DATA", "QUANTIDADE"}),
      m_line(db, QStringLiteral("talvo_pec.LOTE_ABATE_PRECO"),
             {"ID_LOTE_ABATE_PRECO", "ID_LOTE_ABATE", "ID_CLASSIFICACAO_PESAGEM", "TIPO_PESO", "QUANTIDADE", "PESO",
              "VALOR_UNITARIO"}),
      m_registration(db, QStringLiteral("talvo_pec.REGISTRO_ABATE"),
                     {"ID_REGISTRO_ABATE", "ID_LOTE_ABATE", "ID_CLASSIFICACAO_PESAGEM", "DATA", "QUANTIDADE",
                      "PESO_QUENTE"}),
      m_quartering(db, QStringLiteral("talvo_pcp.QUARTEIO"),
                   {"ID_QUARTEIO", "ID_REGISTRO_ABATE", "TIPO_PECA", "PESO", "DATA"}),
      m_settlement(db, QStringLiteral("talvo_pec.ACERTO"),
                   {"ID_ACERTO", "ID_ORDEM_COMPRA_GADO", "CODIGO_EMPRESA", "DATA", "VALOR_BRUTO", "VALOR_ACRESCIMO",
                    "VALOR_DESCONTO", "VALOR_TOTAL", "CANCELADO", "DATA_CANCELAMENTO"}),
      m_settlementLot(db, QStringLiteral("talvo_pec.ACERTO_LOTE"), {"ID_ACERTO", "ID_LOTE_ABATE"}),
      m_payment(db, QStringLiteral("talvo_pec.ACERTO_FORMA_PAGAMENTO"),
                {"ID_ACERTO_FORMA_PAGAMENTO", "ID_ACERTO", "CODIGO_FORMA_PAGAMENTO", "VALOR", "SEQUENCIAL_TITULO_PAGAR"})
{
}

void DemoCattle::day(const DemoCatalog::Company& company, QDate day, int purchases)
{
    for (int i = 0; i < purchases; ++i) {
        const Order order = newOrder(company, day);
        writeOrder(order, day);
        const QList<Lot> lots = writeLots(order);
        const double gross = writeLines(order, lots);
        writeSettlements(order, lots, gross);
    }
}

// The sine swings 18 either side of 250: 250 on day 100 of the year, about 268 near day 191 and
// about 232 near day 9.
double DemoCattle::arrobaPrice(QDate day) const
{
    // Carcass arroba of a steer: dearer in the dry season between harvests.
    return 250.0 + 18.0 * std::sin(2.0 * M_PI * (day.dayOfYear() - 100) / 365.25);
}

// The drawn position indexes the catalog's list directly, so the catalog must hold at least five
// payment forms.
int DemoCattle::pickPaymentForm()
{
    // Forms in register order: 0, 5, 10, 28 and 45 days.
    return m_catalog.paymentForms[m_random.weighted({25, 15, 15, 30, 15})].code;
}

DemoCattle::Order DemoCattle::newOrder(const DemoCatalog::Company& company, QDate day)
{
    Order o;
    o.id = m_nextOrder++;
    o.company = company.code;
    const DemoCatalog::Rancher& rancher = m_random.pick(m_catalog.ranchers);
    o.rancher = rancher.code;
    o.rancherIsPerson = rancher.person;
    o.slaughter = day;
    o.carcassPriced = m_random.chance(0.7);
    o.traceable = m_random.chance(0.25);
    o.perArroba = company.purchaseUnit == QLatin1String("@");

    QList<double> shares;
    for (const demonames::Species& s : m_catalog.species)
        shares << s.share;
    const int portions = m_random.chance(0.35) ? 2 : 1;
    for (int i = 0; i < portions; ++i) {
        const demonames::Species& s = m_catalog.species[m_random.weighted(shares)];
        // A species drawn twice is dropped, so an order meant to have two portions may end with
        // one. The first is never a repeat, so there is at least one.
        bool repeated = false;
        for (const Portion& p : o.portions)
            repeated = repeated || p.species == s.id;
        if (repeated)
            continue;
        // Items in braces are evaluated left to right, which fixes the order of the three draws:
        // heads, live weight, yield.
        o.portions.append({s.id, m_random.between(8, 40), s.liveKg * m_random.between(0.88, 1.12),
                           m_random.between(0.50, 0.56), s.priceFactor});
    }

    const double carcassArroba = arrobaPrice(day) * m_random.between(0.97, 1.03);
    // With a carcass arroba at 250.00, a live-weight arroba costs 250 * 0.52 = 130.00. Per
    // kilogram these become 16.67 and 8.67.
    const double basisArroba = o.carcassPriced ? carcassArroba : carcassArroba * kReferenceYield;
    o.price = cents(o.perArroba ? basisArroba : basisArroba / kArroba);

    o.plannedForms << pickPaymentForm();
    if (m_random.chance(0.3)) {
        // The second draw may give the first form again; it is then left out, so no form is
        // planned twice.
        const int second = pickPaymentForm();
        if (second != o.plannedForms.first())
            o.plannedForms << second;
    }
    return o;
}

void DemoCattle::writeOrder(const Order& o, QDate day)
{
    int heads = 0;
    for (const Portion& p : o.portions)
        heads += p.heads;
    const bool brokered = m_random.chance(0.4);
    // Drawn for orders without a broker too; those store a null adviser and no commission.
    const DemoCatalog::Adviser& adviser = m_random.pick(m_catalog.advisers);
    const int km = m_random.between(15, 650);
    // Rounds up to trucks of 20 heads: 20 heads need one truck, 21 need two.
    const int trucks = (heads + 19) / 20;
    const double freight = cents(km * m_random.between(7.0, 11.0) * trucks);
    const double icms = QList<double>{0.0, 0.0, 0.0, 7.0, 12.0}[m_random.between(0, 4)];
    // A few orders were typed with the time of day of the slaughter.
    const QDateTime slaughter = tapp::wallClock(day, m_random.chance(0.05) ? QTime(m_random.between(6, 17), 30) : QTime(0, 0));
    // Numbers run separately for each company, unlike the order id, which is shared by all.
    const int number = ++m_orderNumber[o.company];

    m_order.row({o.id, o.company, number, o.rancher, DemoInsert::date(day.addDays(-m_random.between(1, 12))),
                 DemoInsert::dateTime(slaughter), o.carcassPriced ? 1 : 0, o.traceable ? 1 : 0, heads,
                 brokered ? QVariant(adviser.id) : DemoInsert::null(), brokered ? adviser.commissionPerHead : 0.0, km,
                 freight, icms});
    // Equal parts: one form gets 100 per cent, two get 50 each. newOrder leaves at least one form,
    // so the divisor is not zero.
    const double share = 100.0 / o.plannedForms.size();
    for (int form : o.plannedForms)
        m_plannedForm.row({o.id, form, share});
}

QList<DemoCattle::Lot> DemoCattle::writeLots(const Order& o)
{
    const int lotCount = m_random.chance(0.2) ? 2 : 1;
    QList<Lot> lots;
    for (int n = 0; n < lotCount; ++n) {
        Lot lot;
        lot.id = m_nextLot++;
        // A lot of today is moved back, not forward, so the shift does not put a slaughter in the
        // future.
        QDate day = o.slaughter;
        // Now and then a lot is slaughtered a day off the order's date.
        if (m_random.chance(0.1))
            day = day.addDays(day < m_today ? 1 : -1);
        lot.when = tapp::wallClock(day, QTime(m_random.between(5, 16), m_random.between(0, 59)));
        // lot.heads gets one entry for each portion, in the same order, because writeLines pairs
        // the two lists by index.
        for (const Portion& p : o.portions) {
            // The first of two lots takes the odd head: 15 heads split into 8 and 7.
            const int first = (p.heads + 1) / 2;
            lot.heads << (lotCount == 1 ? p.heads : (n == 0 ? first : p.heads - first));
        }
        int heads = 0;
        for (int h : lot.heads)
            heads += h;
        m_lot.row({lot.id, o.id, n + 1, DemoInsert::dateTime(lot.when), heads});
        lots << lot;
    }
    return lots;
}

double DemoCattle::writeLines(const Order& o, const QList<Lot>& lots)
{
    double gross = 0;
    for (const Lot& lot : lots) {
        for (int i = 0; i < o.portions.size(); ++i) {
            const Portion& p = o.portions[i];
            const int heads = lot.heads[i];
            // An empty share writes no lines, and the average weight below divides by heads.
            if (heads == 0)
                continue;
            const double live = tenths(heads * p.liveKg * m_random.between(0.97, 1.03));
            const double carcass = tenths(live * p.yield);
            const QList<int>& classes = m_catalog.classesBySpecies.value(p.species);
            // The average carcass decides the class, with 240 kg itself still light: 20 heads at
            // 4800 kg take classes[0]. Every species sold needs both entries in the catalog.
            const int classification = carcass / heads <= 240.0 ? classes[0] : classes[1];
            const double price = cents(o.price * p.priceFactor);
            const double basisWeight = o.carcassPriced ? carcass : live;
            // A carcass of 4800 kg is 320 arrobas, which at 250.00 adds 80000.00. A live-weight
            // order uses the live weight in the same way.
            gross += (o.perArroba ? basisWeight / kArroba : basisWeight) * price;

            // Both weights are always recorded, but just the row the order is priced on carries
            // the price; the other has 0.0, so the lines can be summed without counting the value
            // twice.
            m_line.row({m_nextLine++, lot.id, classification, "V", heads, live, o.carcassPriced ? 0.0 : price});
            m_line.row({m_nextLine++, lot.id, classification, "M", heads, carcass, o.carcassPriced ? price : 0.0});

            const int registration = m_nextRegistration++;
            m_registration.row({registration, lot.id, classification, DemoInsert::dateTime(lot.when), heads, carcass});
            // The cuts are weighed when they leave the cold chamber, a day on.
            if (lot.when.date().daysTo(m_today) < 2)
                continue;
            // Chilling takes 1 to 2.5 per cent: 4800 kg at 0.98 leaves 4704 kg, of which DIANTEIRO
            // is 1787.5 kg.
            const double cold = carcass * m_random.between(0.975, 0.99);
            for (const auto& [cut, cutShare] : cuts()) {
                m_quartering.row({m_nextQuartering++, registration, cut, tenths(cold * cutShare),
                                  DemoInsert::dateTime(tapp::wallClock(lot.when.date().addDays(1), QTime(8, 0)))});
            }
        }
    }
    // The sum is rounded once, after all lots, not line by line.
    return cents(gross);
}

QDate DemoCattle::settlementDate(const QList<Lot>& lots)
{
    // Settlement follows the latest lot by up to two days but is held at today. The list must not
    // be empty; writeLots returns at least one lot.
    QDate last = lots.first().when.date();
    for (const Lot& lot : lots)
        last = qMax(last, lot.when.date());
    return qMin(last.addDays(m_random.between(0, 2)), m_today);
}

void DemoCattle::writeSettlements(const Order& o, const QList<Lot>& lots, double gross)
{
    // Purchases of the last few days may still wait for their settlement;
    // today's are settled, so that a report for today finds them.
    const int age = o.slaughter.daysTo(m_today);
    // The order, lots and lines are already written by now, so a skipped purchase stays visible as
    // unsettled.
    if (age >= 1 && age <= 3 && m_random.chance(0.2))
        return;
    const QDate date = settlementDate(lots);
    // Now and then a cancelled settlement, 1 to 4 per cent higher, comes before the valid one.
    // Both refer to the same lots, so totals over settlements must leave out the cancelled rows.
    if (m_random.chance(0.05))
        writeSettlement(o, lots, date, cents(gross * m_random.between(1.01, 1.04)), true);
    writeSettlement(o, lots, date, gross, false);
}

int DemoCattle::writeSettlement(const Order& o, const QList<Lot>& lots, QDate date, double gross, bool cancelled)
{
    const int id = m_nextSettlement++;
    int heads = 0;
    for (const Lot& lot : lots)
        for (int h : lot.heads)
            heads += h;
    // Twenty traceable heads earn 80.00. If the rancher is a person, a gross of 80000.00 loses a
    // levy of 1200.00, and the total is 78880.00.
    const double bonus = o.traceable ? cents(heads * kTraceabilityBonus) : 0.0;
    const double levy = o.rancherIsPerson ? cents(gross * kRuralLevy) : 0.0;
    const double total = cents(gross + bonus - levy);
    m_settlement.row({id, o.id, o.company, DemoInsert::date(date), gross, bonus, levy, total, cancelled ? 1 : 0,
                      cancelled ? DemoInsert::date(date) : DemoInsert::null()});
    for (const Lot& lot : lots)
        m_settlementLot.row({id, lot.id});
    writePayments(o, id, date, total, cancelled);
    return id;
}

void DemoCattle::writePayments(const Order& o, int settlement, QDate date, double total, bool cancelled)
{
    QList<int> forms = o.plannedForms;
    // A cancelled settlement, and one valid one in five, is paid in a single newly drawn form, so
    // payments need not match the forms planned on the order.
    if (cancelled || m_random.chance(0.2))
        forms = {pickPaymentForm()};
    double remaining = total;
    for (int k = 0; k < forms.size(); ++k) {
        const int form = forms[k];
        // The last form takes whatever is left, so the rounded values still add up to the total.
        const double value = k + 1 == forms.size() ? cents(remaining) : cents(total / forms.size());
        remaining -= value;
        // Relies on form codes running from 1 in list order: code 4 reads entry 3, the 28-day
        // form.
        const int days = m_catalog.paymentForms[form - 1].days;
        // Immediate payments seldom get a payable; term payments mostly do.
        const bool payable = !cancelled && m_random.chance(days == 0 ? 0.2 : 0.8);
        // Stays null when no payable is created, and the payment row then refers to none.
        QVariant payableId;
        if (payable) {
            DemoPayables::Payable p;
            p.company = o.company;
            p.supplier = o.rancher;
            p.document = QStringLiteral("AC%1/%2").arg(settlement).arg(k + 1);
            p.instalment = k + 1;
            p.origin = QStringLiteral("ACERTO");
            p.issued = date;
            // Just term payments drift from their agreed term, by -2 to 3 days; immediate ones
            // keep the settlement date.
            p.dueAsAgreed = date.addDays(days + (days > 0 && m_random.chance(0.3) ? m_random.between(-2, 3) : 0));
            // One payable in ten is put off by a week: agreed for 7 April, it falls due on 14
            // April, while dueAsAgreed keeps the first date.
            p.due = m_random.chance(0.1) ? p.dueAsAgreed.addDays(7) : p.dueAsAgreed;
            p.value = value;
            payableId = m_payables.add(p);
        }
        m_payment.row({m_nextPayment++, settlement, form, value, payableId});
    }
}

} // namespace plantdb
