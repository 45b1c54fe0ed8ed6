#pragma once
#include <QSqlDatabase>

namespace plantdb {

// Begins a transaction; rolls it back unless commit() was reached.
class Transaction {
public:
    explicit Transaction(QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    QSqlDatabase& m_db;
    bool m_open = false;
};

} // namespace plantdb
