#pragma once
#include "plantdb/DemoInsert.h"

#include <QDate>
#include <QVariant>

class QSqlDatabase;

namespace plantdb {

// The payables (talvo_fin.TITULO_PAGAR) of settlements and entry invoices,
// numbered in one sequence. Payables due before today are paid on the due date.
class DemoPayables {
public:
    struct Payable {
        int company = 0;
        int supplier = 0;
        QString document;
        int instalment = 1;
        QString origin;   // 'ACERTO' or 'NOTA'
        QVariant invoice; // SEQUENCIAL_NOTA_ENTRADA, null for settlements
        QDate issued;
        QDate dueAsAgreed;
        QDate due;
        double value = 0;
    };

    DemoPayables(QSqlDatabase& db, QDate today);

    // Writes the payable and returns its SEQUENCIAL_TITULO_PAGAR.
    int add(const Payable& payable);

private:
    DemoInsert m_insert;
    QDate m_today;
    int m_next = 1;
};

} // namespace plantdb
