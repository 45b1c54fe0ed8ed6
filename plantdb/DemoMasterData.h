#pragma once
#include "plantdb/DemoCatalog.h"

#include <QByteArray>

class QSqlDatabase;

namespace plantdb {

class DemoRandom;

// Writes the register rows of the demo: states, municipalities and postal
// codes, companies, species, brokers, payment forms, products and suppliers.
// A few records are deliberately irregular, as in any real register: ranchers
// and a supplier whose state was typed in lower case, and ones whose postal
// code leads to no municipality.
class DemoMasterData {
public:
    DemoMasterData(QSqlDatabase& db, DemoRandom& random);

    DemoCatalog write(int companies);

    // A small company logo as the bytes of a BMP file.
    static QByteArray logoBmp();

    // Postal code on file but assigned to no municipality.
    static QString unassignedCep() { return QStringLiteral("74999000"); }

private:
    void writePlaces();
    void writeCompanies(DemoCatalog& catalog, int companies);
    void writeSpecies(DemoCatalog& catalog);
    void writeAdvisersAndForms(DemoCatalog& catalog);
    void writeProducts(DemoCatalog& catalog);
    void writeRanchers(DemoCatalog& catalog);
    void writeSuppliers(DemoCatalog& catalog);

    struct Address {
        QString cep;
        QString city;
        QString uf;
    };
    Address randomAddress();
    QString cpf();
    QString cnpj();

    QSqlDatabase& m_db;
    DemoRandom& m_random;
    int m_nextSupplier = 1;
};

} // namespace plantdb
