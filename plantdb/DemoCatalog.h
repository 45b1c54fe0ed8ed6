#pragma once
#include "plantdb/DemoNames.h"

#include <QHash>
#include <QList>
#include <QString>

namespace plantdb {

// What the register rows of the demo hold, as the purchase generators need it.
struct DemoCatalog {
    struct Company {
        int code;
        QString purchaseUnit;  // '@' prices per arroba; anything else per kilogram
        double activity;
    };
    struct Rancher {
        int code;
        bool person;  // individuals have the rural levy withheld on settlement
    };
    struct Supplier {
        int code;
        QList<int> products;  // indexes into rawProducts
    };
    struct Adviser {
        int id;
        double commissionPerHead;
    };
    struct PaymentForm {
        int code;
        int days;
    };

    QList<Company> companies;
    QList<demonames::Species> species;
    QHash<int, QList<int>> classesBySpecies;  // light then heavy class
    QList<Rancher> ranchers;
    QList<Supplier> suppliers;
    QList<Adviser> advisers;
    QList<PaymentForm> paymentForms;
    QList<demonames::Product> rawProducts;
};

} // namespace plantdb
