#pragma once
#include "plantdb/PlantDb.h"

class QSqlDatabase;

namespace plantdb {

class DemoRandom;

// Fills the plant database with a deterministic history that ends on
// options.today: registers, then day by day each company's cattle purchases
// and raw-material invoices, inside the caller's transaction.
class DemoGenerator {
public:
    DemoGenerator(QSqlDatabase& db, const DemoOptions& options);

    void run();

private:
    void writePendingInconsistencies();

    QSqlDatabase& m_db;
    DemoOptions m_options;
};

} // namespace plantdb
