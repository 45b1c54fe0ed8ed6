#pragma once
#include "plantdb/DemoCatalog.h"
#include "plantdb/DemoInsert.h"

#include <QDate>
#include <QDateTime>

class QSqlDatabase;

namespace plantdb {

class DemoPayables;
class DemoRandom;

// Cattle purchases of the demo, from the order to its settlement: orders
// with their planned payment forms, slaughter lots, weighing lines, slaughter
// registrations with the quartering, settlements (a few cancelled and
// replaced) and how they are paid.
class DemoCattle {
public:
    DemoCattle(QSqlDatabase& db, DemoRandom& random, const DemoCatalog& catalog, DemoPayables& payables, QDate today);

    // The purchases one company slaughters on one day.
    void day(const DemoCatalog::Company& company, QDate day, int purchases);

private:
    // One species of an order, with the per-head figures of the purchase.
    struct Portion {
        int species = 0;
        int heads = 0;
        double liveKg = 0;
        double yield = 0;
        double priceFactor = 1;
    };
    struct Lot {
        int id = 0;
        QDateTime when;
        QList<int> heads;  // per portion
    };
    struct Order {
        int id = 0;
        int company = 0;
        int rancher = 0;
        bool rancherIsPerson = false;
        QDate slaughter;
        bool carcassPriced = true;
        bool traceable = false;
        bool perArroba = false;
        double price = 0;  // per purchase unit on the pricing basis
        QList<Portion> portions;
        QList<int> plannedForms;
    };

    Order newOrder(const DemoCatalog::Company& company, QDate day);
    void writeOrder(const Order& order, QDate day);
    QList<Lot> writeLots(const Order& order);
    double writeLines(const Order& order, const QList<Lot>& lots);
    void writeSettlements(const Order& order, const QList<Lot>& lots, double gross);
    int writeSettlement(const Order& order, const QList<Lot>& lots, QDate date, double gross, bool cancelled);
    void writePayments(const Order& order, int settlement, QDate date, double total, bool cancelled);

    QDate settlementDate(const QList<Lot>& lots);
    int pickPaymentForm();
    double arrobaPrice(QDate day) const;

    DemoRandom& m_random;
    const DemoCatalog& m_catalog;
    DemoPayables& m_payables;
    QDate m_today;

    DemoInsert m_order, m_plannedForm, m_lot, m_line, m_registration, m_quartering;
    DemoInsert m_settlement, m_settlementLot, m_payment;
    int m_nextOrder = 1, m_nextLot = 1, m_nextLine = 1, m_nextRegistration = 1, m_nextQuartering = 1;
    int m_nextSettlement = 1, m_nextPayment = 1;
    QHash<int, int> m_orderNumber;  // per company
};

} // namespace plantdb
