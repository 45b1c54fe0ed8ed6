/*
 * Fills the register tables and hands back a catalog of the same codes and rates, so that later
 * steps can refer to rows that exist. Reference lists from demonames are copied row by row, while
 * ranchers and suppliers are made up from random draws. Both of those go into one table and share
 * the m_nextSupplier counter, which makes their order in write() part of the result. The draws
 * come from one shared DemoRandom, so adding, dropping or moving a draw changes the values picked
 * after it.
 */
#include "plantdb/DemoMasterData.h"

#include "plantdb/DemoInsert.h"
#include "plantdb/DemoRandom.h"

#include <QBuffer>
#include <QImage>
#include <QtMath>

namespace plantdb {

namespace {

using namespace demonames;

// The irregular records below hang on fixed loop positions, so keep more than 30 ranchers and more
// than 5 suppliers or some of them disappear.
constexpr int kRanchers = 260;
constexpr int kSuppliers = 40;

// Where the cattle come from: the plant's region weighs most.
double municipalityWeight(const QString& uf)
{
    // The weight counts per municipality, not per state: eight GO entries at 1.2 weigh 9.6
    // together, three RO entries at 0.4 only 1.2. A state missing from the table gets 0.3.
    static const QHash<QString, double> weights = {{"GO", 1.2}, {"MT", 1.1}, {"MS", 1.0}, {"MG", 0.7}, {"SP", 0.6},
                                                   {"TO", 0.7}, {"PA", 0.5}, {"BA", 0.4}, {"RO", 0.4}, {"PR", 0.4}};
    return weights.value(uf, 0.3);
}

// Builds eight digits from the five-digit prefix and branch times 100, so prefix 74000 with branch
// 9 gives 74000900. The branch must stay within 0 to 9, since 10 would already add a ninth digit.
QString cepOf(const Municipality& m, int branch)
{
    return QStringLiteral("%1%2").arg(m.cepPrefix, 5, 10, QLatin1Char('0')).arg(branch * 100, 3, 10, QLatin1Char('0'));
}

// Modulo 11 check digit; weights needs at least as many entries as digits. The digits 1 to 9 with
// weights 10 down to 2 sum to 210, which leaves 1 and gives 0. Rests 0 and 1 are mapped to 0
// because 11 minus the rest would have two digits.
int checkDigit(const QList<int>& digits, const QList<int>& weights)
{
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i)
        sum += digits[i] * weights[i];
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

QString digitsText(const QList<int>& digits)
{
    QString out;
    for (int d : digits)
        out += QChar('0' + d);
    return out;
}

// Supplier kinds of raw material and the products each sells (indexes into
// the raw products: carcass, hindquarter, forequarter, offal, hide, tallow,
// salt, trimmings).
struct SupplierKind {
    QString prefix;
    QList<int> products;
};

// The indexes count from 0 through the MP entries in the order of products(), so moving or
// inserting one there changes what these suppliers sell.
QList<SupplierKind> supplierKinds()
{
    return {{"FRIGORÍFICO", {0, 1, 2, 3}},
            {"DISTRIBUIDORA DE CARNES", {1, 2, 7}},
            {"ABATEDOURO", {0, 3, 7}},
            {"CURTUME", {4}},
            {"SEBOS E DERIVADOS", {5}},
            {"SALINAS", {6}}};
}

} // namespace

DemoMasterData::DemoMasterData(QSqlDatabase& db, DemoRandom& random) : m_db(db), m_random(random) {}

DemoCatalog DemoMasterData::write(int companies)
{
    DemoCatalog catalog;
    writePlaces();
    writeCompanies(catalog, companies);
    writeSpecies(catalog);
    writeAdvisersAndForms(catalog);
    writeProducts(catalog);
    // Ranchers go first and take codes 1 to 260, which leaves 261 to 300 for the other suppliers.
    writeRanchers(catalog);
    writeSuppliers(catalog);
    return catalog;
}

void DemoMasterData::writePlaces()
{
    DemoInsert state(m_db, QStringLiteral("talvo_mat.ESTADO"), {"UF", "DESCRICAO"});
    for (const State& s : states())
        state.row({s.uf, s.name});

    DemoInsert city(m_db, QStringLiteral("talvo_fin.CIDADE"), {"ID_CIDADE", "CODIGO", "DESCRICAO", "UF"});
    DemoInsert cep(m_db, QStringLiteral("talvo_fin.CEP"), {"CEP", "CODIGO_CIDADE", "LOGRADOURO", "BAIRRO"});
    // The position in municipalities(), from 1, serves as both city id and city code, and ties the
    // postal codes to their city.
    int code = 1;
    for (const Municipality& m : municipalities()) {
        city.row({code, code, m.name, m.uf});
        // Branches 0 and 9 are the ones randomAddress() picks from; a new branch there needs its
        // own row here, or its addresses would lead to no city.
        cep.row({cepOf(m, 0), code, QStringLiteral("AVENIDA CENTRAL"), QStringLiteral("CENTRO")});
        cep.row({cepOf(m, 9), code, QStringLiteral("RODOVIA ESTADUAL"), QStringLiteral("ZONA RURAL")});
        ++code;
    }
    cep.row({unassignedCep(), DemoInsert::null(), QStringLiteral("ESTRADA VICINAL"), QStringLiteral("ZONA RURAL")});
}

void DemoMasterData::writeCompanies(DemoCatalog& catalog, int companies)
{
    DemoInsert company(m_db, QStringLiteral("talvo_fis.EMPRESA"),
                       {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "NOME_FANTASIA", "CNPJ", "INSCRICAO_ESTADUAL", "CEP", "UF",
                        "LOGOTIPO"});
    DemoInsert unit(m_db, QStringLiteral("talvo_pec.PARAM_ORDEM_COMPRA_GADO"), {"CODIGO_EMPRESA", "UNIDADE_COMPRA"});
    const QList<Company> all = demonames::companies();
    // Zero or a negative number still gives one company, and a number above the list's length
    // gives the whole list.
    const int count = qBound(1, companies, int(all.size()));
    for (int i = 0; i < count; ++i) {
        const Company& c = all[i];
        const int code = i + 1;
        // Only the first company has a logo: the report must also cope without.
        const QVariant logo = code == 1 ? QVariant(logoBmp()) : QVariant(QMetaType::fromType<QByteArray>());
        company.row({code, c.name, c.tradeName, cnpj(), QString::number(m_random.between(100000000, 999999999)), c.cep,
                     c.uf, logo});
        // A company without a unit gets no parameter row, yet the catalog entry below still
        // carries the empty unit.
        if (!c.purchaseUnit.isEmpty())
            unit.row({code, c.purchaseUnit});
        catalog.companies.append({code, c.purchaseUnit, c.activity});
    }
}

void DemoMasterData::writeSpecies(DemoCatalog& catalog)
{
    DemoInsert group(m_db, QStringLiteral("talvo_pec.GRUPO_ESPECIE"), {"ID_GRUPO_ESPECIE", "DESCRICAO"});
    const QStringList groups = speciesGroups();
    for (int i = 0; i < groups.size(); ++i)
        group.row({i + 1, groups[i]});

    DemoInsert kind(m_db, QStringLiteral("talvo_pec.GENERO"), {"ID_GENERO", "DESCRICAO"});
    const QStringList allKinds = kinds();
    for (int i = 0; i < allKinds.size(); ++i)
        kind.row({i + 1, allKinds[i]});

    DemoInsert species(m_db, QStringLiteral("talvo_pec.ESPECIE_GADO"),
                       {"ID_ESPECIE_GADO", "DESCRICAO", "SEXO", "ID_GENERO", "ID_GRUPO_ESPECIE"});
    DemoInsert classification(m_db, QStringLiteral("talvo_pec.CLASSIFICACAO_PESAGEM"),
                              {"ID_CLASSIFICACAO_PESAGEM", "ID_ESPECIE_GADO", "DESCRICAO", "PESO_MINIMO", "PESO_MAXIMO"});
    // Class ids derive from the species id, so species 3 gets 31 for light and 32 for heavy. The
    // catalog keeps each pair in that order, light first.
    for (const Species& s : demonames::species()) {
        species.row({s.id, s.description, s.sex, s.kind, s.group});
        // Carcasses up to 16 arrobas (240 kg) are light, heavier ones heavy.
        const int light = s.id * 10 + 1;
        const int heavy = s.id * 10 + 2;
        classification.row({light, s.id, s.description + QStringLiteral(" ATÉ 16@"), 0.0, 240.0});
        classification.row({heavy, s.id, s.description + QStringLiteral(" ACIMA DE 16@"), 240.0, 9999.0});
        catalog.species.append(s);
        catalog.classesBySpecies.insert(s.id, {light, heavy});
    }
}

void DemoMasterData::writeAdvisersAndForms(DemoCatalog& catalog)
{
    DemoInsert adviser(m_db, QStringLiteral("talvo_pec.ASSESSOR"), {"ID_ASSESSOR", "NOME", "VALOR_COMISSAO_CABECA"});
    const QStringList names = advisers();
    for (int i = 0; i < names.size(); ++i) {
        // Drawn once and kept, so that the table and the catalog hold the same commission per
        // head.
        const double commission = m_random.between(3, 8) * 1.0;
        adviser.row({i + 1, names[i], commission});
        catalog.advisers.append({i + 1, commission});
    }

    DemoInsert form(m_db, QStringLiteral("talvo_mat.FORMA_PAGAMENTO"), {"CODIGO_FORMA_PAGAMENTO", "DESCRICAO", "DIAS"});
    const QList<QPair<QString, int>> forms = {
        {"À VISTA", 0}, {"5 DIAS", 5}, {"10 DIAS", 10}, {"28 DIAS", 28}, {"45 DIAS", 45}};
    // The code is the position from 1, so 28 days is form 4; the catalog repeats the days beside
    // it.
    for (int i = 0; i < forms.size(); ++i) {
        form.row({i + 1, forms[i].first, forms[i].second});
        catalog.paymentForms.append({i + 1, forms[i].second});
    }
}

void DemoMasterData::writeProducts(DemoCatalog& catalog)
{
    DemoInsert product(m_db, QStringLiteral("talvo_ven.PRODUTO"),
                       {"SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "DESCRICAO", "UNIDADE", "TIPO_PRODUTO"});
    for (const Product& p : products()) {
        product.row({p.seq, p.code, p.description, p.unit, p.type});
        // Finished goods and packaging are registered but stay out of the catalog. The raw
        // products keep their list order, on which the indexes in supplierKinds() depend.
        if (p.type == QLatin1String("MP"))
            catalog.rawProducts.append(p);
    }
}

DemoMasterData::Address DemoMasterData::randomAddress()
{
    // The weights are built in the order of this list, so the index drawn from them points at the
    // matching municipality.
    static const QList<Municipality> places = municipalities();
    QList<double> weights;
    for (const Municipality& m : places)
        weights << municipalityWeight(m.uf);
    const Municipality& m = places[m_random.weighted(weights)];
    // About seven addresses in ten use the highway postal code of branch 9, the rest the town
    // centre.
    return {cepOf(m, m_random.chance(0.7) ? 9 : 0), m.name, m.uf};
}

void DemoMasterData::writeRanchers(DemoCatalog& catalog)
{
    DemoInsert supplier(m_db, QStringLiteral("talvo_mat.FORNECEDOR"),
                        {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL", "NOME_FANTASIA", "TIPO_PESSOA", "CPF_CNPJ", "ENDERECO",
                         "CEP", "CIDADE", "UF", "PECUARISTA"});
    const QStringList first = firstNames();
    const QStringList last = surnames();
    for (int i = 0; i < kRanchers; ++i) {
        const int code = m_nextSupplier++;
        const bool person = m_random.chance(0.8);
        const QString surname = m_random.pick(last);
        const QString name = person ? QStringLiteral("%1 %2 %3").arg(m_random.pick(first), m_random.pick(last), surname)
                                    : QStringLiteral("AGROPECUÁRIA %1 LTDA").arg(surname);
        const QString farm = QStringLiteral("FAZENDA %1").arg(m_random.pick(last));
        Address a = randomAddress();
        // Held apart from the address as a QVariant because one rancher below needs a null, which
        // the string in Address cannot express to the database.
        QVariant cep = a.cep;
        if (i % 100 == 6)
            a.uf = a.uf.toLower();  // typed in lower case
        // Rancher code 13 gets the postal code that has no city, and its city name is replaced to
        // match no municipality.
        if (i == 12) {
            cep = unassignedCep();
            a = {unassignedCep(), QStringLiteral("ZONA RURAL"), QStringLiteral("GO")};
        }
        // Code 31 has no postal code at all but keeps its city and state.
        if (i == 30)
            cep = DemoInsert::null();
        // The farm name fills both the trade name and the address. The closing 1 marks a rancher;
        // writeSuppliers() writes 0 into the same column.
        supplier.row({code, name, farm, person ? "F" : "J", person ? cpf() : cnpj(), farm, cep, a.city, a.uf, 1});
        catalog.ranchers.append({code, person});
    }
}

void DemoMasterData::writeSuppliers(DemoCatalog& catalog)
{
    DemoInsert supplier(m_db, QStringLiteral("talvo_mat.FORNECEDOR"),
                        {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL", "NOME_FANTASIA", "TIPO_PESSOA", "CPF_CNPJ", "ENDERECO",
                         "CEP", "CIDADE", "UF", "PECUARISTA"});
    const QList<SupplierKind> kinds = supplierKinds();
    const QStringList last = surnames();
    for (int i = 0; i < kSuppliers; ++i) {
        const int code = m_nextSupplier++;
        // Goes round the six kinds in turn, so 40 suppliers give the first four kinds seven each
        // and the last two six each.
        const SupplierKind& kind = kinds[i % kinds.size()];
        Address a = randomAddress();
        // Odd positions draw a surname and even ones use the city without a draw. With six kinds,
        // each kind therefore keeps to one style of name.
        const QString name = QStringLiteral("%1 %2 LTDA").arg(kind.prefix, i % 2 ? m_random.pick(last) : a.city);
        if (i == 3)
            a.uf = a.uf.toLower();
        // Only the postal code changes here; city and state stay those of the drawn municipality,
        // unlike the irregular rancher.
        if (i == 5)
            a.cep = unassignedCep();
        supplier.row({code, name, kind.prefix, "J", cnpj(), QStringLiteral("RODOVIA BR-%1, KM %2")
                                                                .arg(m_random.between(20, 490))
                                                                .arg(m_random.between(1, 300)),
                      a.cep, a.city, a.uf, 0});
        catalog.suppliers.append({code, kind.products});
    }
}

// The second check digit also covers the first, so the two must be appended in this order: nine
// drawn digits become ten, then eleven.
QString DemoMasterData::cpf()
{
    QList<int> d;
    for (int i = 0; i < 9; ++i)
        d << m_random.between(0, 9);
    d << checkDigit(d, {10, 9, 8, 7, 6, 5, 4, 3, 2});
    d << checkDigit(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
    const QString s = digitsText(d);
    return QStringLiteral("%1.%2.%3-%4").arg(s.mid(0, 3), s.mid(3, 3), s.mid(6, 3), s.mid(9, 2));
}

// Eight drawn digits, the fixed 0001 and two check digits make fourteen, cut into groups of 2, 3,
// 3, 4 and 2.
QString DemoMasterData::cnpj()
{
    QList<int> d;
    for (int i = 0; i < 8; ++i)
        d << m_random.between(0, 9);
    d << 0 << 0 << 0 << 1;  // head office
    d << checkDigit(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    d << checkDigit(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    const QString s = digitsText(d);
    return QStringLiteral("%1.%2.%3/%4-%5").arg(s.mid(0, 2), s.mid(2, 3), s.mid(5, 3), s.mid(8, 4), s.mid(12, 2));
}

QByteArray DemoMasterData::logoBmp()
{
    // Drawn pixel by pixel so that no font or paint engine is involved: a
    // dark red band with a white disc and three bars, the same bytes on
    // every machine.
    QImage image(160, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The red part grows with the row, from 140 at the top to 203 at the bottom; the tests
            // below paint over this background.
            QRgb colour = qRgb(140 + y, 20, 30);
            const double dx = x - 32.0, dy = y - 32.0;
            if (dx * dx + dy * dy < 22.0 * 22.0)
                colour = qRgb(250, 250, 250);
            if (x >= 64 && x < 152 && (y % 16) >= 10 && (y % 16) < 14 && y < 60)
                colour = qRgb(250, 240, 200);
            image.setPixel(x, y, colour);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Written to memory, so the format must be named: there is no file extension to tell it.
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace plantdb
