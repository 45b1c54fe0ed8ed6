#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Fixed reference lists the demo draws from: states, municipalities with
// postal-code prefixes, people's names, products.
namespace plantdb::demonames {

struct State {
    QString uf;
    QString name;
};

struct Municipality {
    QString uf;
    QString name;
    int cepPrefix;  // first five digits of the municipality's postal codes
};

struct Company {
    QString name;
    QString tradeName;
    QString cep;
    QString uf;
    QString purchaseUnit;  // '@', 'KG', or empty: no parameter row (kilograms)
    double activity;       // share of the busiest company's daily purchases
};

struct Species {
    int id;
    QString description;
    QString sex;
    int kind;   // GENERO
    int group;  // GRUPO_ESPECIE
    double liveKg;
    double priceFactor;  // against the steer's price
    double share;        // how often it is bought
};

struct Product {
    int seq;
    QString code;
    QString description;
    QString unit;
    QString type;  // 'MP', 'PA', 'IN'
    double priceLow, priceHigh;    // per kilogram
    double weightLow, weightHigh;  // per invoice item
    double pieceKg;                // 0: sold by weight, quantity = weight
};

QList<State> states();
QList<Municipality> municipalities();
QList<Company> companies();
QStringList kinds();          // GENERO 1..n
QStringList speciesGroups();  // GRUPO_ESPECIE 1..n
QList<Species> species();
QList<Product> products();
QStringList firstNames();
QStringList surnames();
QStringList advisers();

} // namespace plantdb::demonames
