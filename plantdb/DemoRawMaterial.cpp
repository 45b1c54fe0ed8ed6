/*
 * Generates entry invoices day by day, drawing their contents from the shared random source.
 * invoice() draws the header values, lets newItems() build and price the lines, and writes the
 * header once their totals are known. The item rows and receptions follow under the same invoice
 * id, and the payables split the rounded invoice total. The id counters and each supplier's
 * document number carry on between calls, so a second object on the same tables would start its
 * ids at 1 again.
 */
#include "plantdb/DemoRawMaterial.h"

#include "plantdb/DemoPayables.h"
#include "plantdb/DemoRandom.h"
#include "platform/app/WallClock.h"

#include <cmath>

namespace plantdb {

namespace {

double cents(double value) { return std::round(value * 100.0) / 100.0; }
double tenths(double value) { return std::round(value * 10.0) / 10.0; }

// Caps a time at the last second of the given day.
QDateTime atMost(const QDateTime& when, const QDate& day)
{
    const QDateTime last = tapp::wallClock(day, QTime(23, 59, 59));
    return when > last ? last : when;
}

} // namespace

// The random source, catalog and payables are held by reference and must outlive this object. The
// row() calls below pass their values in the order of these column lists, so change both together.
DemoRawMaterial::DemoRawMaterial(QSqlDatabase& db, DemoRandom& random, const DemoCatalog& catalog,
                                 DemoPayables& payables, QDate today)
    : m_random(random), m_catalog(catalog), m_payables(payables), m_today(today),
      m_invoice(db, QStringLiteral("talvo_mat.NOTA_ENTRADA"),
                {"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_EMPRESA", "CODIGO_FORNECEDOR", "NUMERO_NOTA_ENTRADA", "SERIE",
                 "DATA_EMISSAO", "DATA_ENTRADA", "CODIGO_FORMA_PAGAMENTO", "VALOR_PRODUTOS", "VALOR_FRETE",
                 "VALOR_ICMS", "VALOR_TOTAL"}),
      m_item(db, QStringLiteral("talvo_mat.NOTA_ENTRADA_ITEM"),
             {"SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIAL_ITEM", "SEQUENCIAL_PRODUTO", "QUANTIDADE", "PESO",
              "VALOR_UNITARIO", "VALOR_TOTAL", "VALOR_ICMS", "VALOR_FRETE"}),
      m_reception(db, QStringLiteral("talvo_pcp.RECEPCAO_MATERIA_PRIMA"),
                  {"SEQUENCIAL_RECEPCAO", "SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIAL_ITEM", "TIPO_RECEPCAO",
                   "DATA_RECEPCAO", "QUANTIDADE", "PESO"})
{
}

void DemoRawMaterial::day(const DemoCatalog::Company& company, QDate day, int invoices, bool lateInvoice)
{
    for (int i = 0; i < invoices; ++i)
        invoice(company, day, false);
    if (lateInvoice)
        invoice(company, day, true);
}

QList<DemoRawMaterial::Item> DemoRawMaterial::newItems(const DemoCatalog::Supplier& supplier, double icmsRate,
                                                       double freight)
{
    // A copy, because takeAt removes each chosen product so that no invoice lists one twice. The
    // supplier must offer at least one product: an empty list would still give a count of 1.
    QList<int> offered = supplier.products;
    const int count = m_random.between(1, qMin(3, int(offered.size())));
    QList<Item> items;
    double value = 0;
    for (int i = 0; i < count; ++i) {
        const int product = offered.takeAt(m_random.between(0, int(offered.size()) - 1));
        const demonames::Product& p = m_catalog.rawProducts[product];
        Item item;
        item.product = product;
        item.weight = tenths(m_random.between(p.weightLow, p.weightHigh));
        // Piece goods get a whole count of at least 1: 1234.5 kg at 50 kg apiece gives 25.
        // Otherwise the quantity is the weight itself, and writeReception relies on that exact
        // equality.
        item.quantity = p.pieceKg > 0 ? qMax(1.0, std::round(item.weight / p.pieceKg)) : item.weight;
        item.price = cents(m_random.between(p.priceLow, p.priceHigh));
        item.total = cents(item.price * item.weight);
        item.icms = cents(item.total * icmsRate / 100.0);
        value += item.total;
        items << item;
    }
    // The invoice's freight, shared by value; the last item takes the rest.
    double remaining = freight;
    for (int i = 0; i < items.size(); ++i) {
        // Freight of 100.00 over three items of equal value gives 33.33, 33.33 and 33.34, so the
        // shares add up to the invoice's freight.
        items[i].freight = i + 1 == items.size() ? cents(remaining) : cents(freight * items[i].total / value);
        remaining -= items[i].freight;
    }
    return items;
}

void DemoRawMaterial::invoice(const DemoCatalog::Company& company, QDate day, bool late)
{
    const DemoCatalog::Supplier& supplier = m_random.pick(m_catalog.suppliers);
    const int id = m_nextInvoice++;
    // A reference into the hash, so the increment below is stored. A supplier not seen before
    // starts at 0, which triggers the random starting number.
    int& number = m_invoiceNumber[supplier.code];
    if (number == 0)
        number = m_random.between(1000, 90000);
    ++number;

    const QDate issued = day.addDays(-m_random.between(0, 3));
    const QDateTime entered = tapp::wallClock(day, late ? QTime(m_random.between(21, 22), m_random.between(0, 59))
                                      : QTime(m_random.between(6, 17), m_random.between(0, 59)));
    const QVariant form = m_random.chance(0.85) ? QVariant(m_random.pick(m_catalog.paymentForms).code) : QVariant();
    const double freight = m_random.chance(0.4) ? cents(m_random.between(150.0, 1500.0)) : 0.0;
    const double icmsRate = QList<double>{0.0, 7.0, 12.0}[m_random.between(0, 2)];
    const QList<Item> items = newItems(supplier, icmsRate, freight);

    double products = 0, icms = 0;
    for (const Item& item : items) {
        products += item.total;
        icms += item.icms;
    }
    // The totals are summed from line values already rounded to cents, so the header agrees with
    // its item rows. Rounding again only removes floating-point residue from the sums.
    m_invoice.row({id, company.code, supplier.code, number, "1", DemoInsert::date(issued), DemoInsert::dateTime(entered),
                   form, cents(products), freight, cents(icms), cents(products + freight)});
    for (int i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        m_item.row({id, i + 1, m_catalog.rawProducts[item.product].seq, item.quantity, item.weight, item.price,
                    item.total, item.icms, item.freight});
        writeReception(id, i + 1, item, entered, late);
    }
    writePayables(company.code, supplier.code, id, number, issued, cents(products + freight));
}

// The 3% draw is made only for on-time invoices entered before today. Items of late invoices, or
// of invoices entered today, therefore get a reception row.
void DemoRawMaterial::writeReception(int invoice, int item, const Item& values, const QDateTime& entered, bool late)
{
    // A few older items are never received and stay out of the reports.
    if (entered.date() < m_today && !late && m_random.chance(0.03))
        return;
    // 'R' as invoiced, 'C' counted and corrected, 'M' by hand (date only),
    // 'X' cancelled, 'D' refused.
    static const QStringList types = {"R", "C", "M", "X", "D"};
    // The weights match the types by position and sum to 100, so they read as percentages. A late
    // invoice skips this draw.
    const QString type = late ? QStringLiteral("R") : types[m_random.weighted({72, 12, 6, 5, 5})];
    // An entry at 22:30 plus 180 minutes would fall at 01:30 the next day; the cap keeps it at
    // 23:59:59 on the entry date.
    QDateTime when = atMost(entered.addSecs(60 * m_random.between(10, 180)), entered.date());
    if (type == QLatin1String("M"))
        when = tapp::wallClock(entered.date());
    double quantity = values.quantity;
    double weight = values.weight;
    // Must be read before the weight is corrected, since it compares the invoiced values.
    const bool soldByWeight = values.quantity == values.weight;
    if (type == QLatin1String("C")) {
        weight = tenths(weight * m_random.between(0.96, 0.995));
        // Goods sold by weight keep quantity and weight equal after the correction. Piece goods
        // lose at most one piece, and only from more than 5, so the count cannot reach zero.
        if (soldByWeight)
            quantity = weight;
        else if (quantity > 5 && m_random.chance(0.3))
            quantity -= 1;
    } else if (type == QLatin1String("X") || type == QLatin1String("D")) {
        // nothing entered the stock
        quantity = 0;
        weight = 0;
    }
    // The number is taken only when a row is written, so items never received leave no gap.
    m_reception.row({m_nextReception++, invoice, item, type, DemoInsert::dateTime(when), quantity, weight});
}

void DemoRawMaterial::writePayables(int company, int supplier, int invoice, int number, QDate issued, double total)
{
    // Some invoices are paid on the terms of their payment form alone.
    if (!m_random.chance(0.55))
        return;
    const int instalments = m_random.between(1, 3);
    const int step = QList<int>{14, 21, 28, 30}[m_random.between(0, 3)];
    double remaining = total;
    for (int k = 1; k <= instalments; ++k) {
        DemoPayables::Payable p;
        p.company = company;
        p.supplier = supplier;
        p.document = QStringLiteral("NF%1/%2").arg(number).arg(k);
        p.instalment = k;
        p.origin = QStringLiteral("NOTA");
        p.invoice = invoice;
        p.issued = issued;
        // Due dates are multiples of one step from the issue date: with a step of 28, an invoice
        // issued on 1 March has its second instalment due on 26 April.
        p.dueAsAgreed = issued.addDays(step * k);
        p.due = p.dueAsAgreed;
        // The last instalment takes what rounding left over: 1000.00 in three gives 333.33, 333.33
        // and 333.34.
        p.value = k == instalments ? cents(remaining) : cents(total / instalments);
        remaining -= p.value;
        m_payables.add(p);
    }
}

} // namespace plantdb
