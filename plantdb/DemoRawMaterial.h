#pragma once
#include "plantdb/DemoCatalog.h"
#include "plantdb/DemoInsert.h"

#include <QDate>
#include <QDateTime>

class QSqlDatabase;

namespace plantdb {

class DemoPayables;
class DemoRandom;

// Raw material bought on entry invoices: invoices, their items, the
// reception of each item at the plant, and the invoices' payables.
class DemoRawMaterial {
public:
    DemoRawMaterial(QSqlDatabase& db, DemoRandom& random, const DemoCatalog& catalog, DemoPayables& payables,
                    QDate today);

    // Invoices one company enters on one day. A late invoice is received
    // shortly before midnight.
    void day(const DemoCatalog::Company& company, QDate day, int invoices, bool lateInvoice);

private:
    struct Item {
        int product = 0;  // index into rawProducts
        double quantity = 0;
        double weight = 0;
        double price = 0;
        double total = 0;
        double icms = 0;
        double freight = 0;
    };

    void invoice(const DemoCatalog::Company& company, QDate day, bool late);
    QList<Item> newItems(const DemoCatalog::Supplier& supplier, double icmsRate, double freight);
    void writeReception(int invoice, int item, const Item& values, const QDateTime& entered, bool late);
    void writePayables(int company, int supplier, int invoice, int number, QDate issued, double total);

    DemoRandom& m_random;
    const DemoCatalog& m_catalog;
    DemoPayables& m_payables;
    QDate m_today;

    DemoInsert m_invoice, m_item, m_reception;
    int m_nextInvoice = 1, m_nextReception = 1;
    QHash<int, int> m_invoiceNumber;  // per supplier
};

} // namespace plantdb
