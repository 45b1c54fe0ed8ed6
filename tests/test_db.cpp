// The database layer: parameter lists, sessions and handles, named parameters,
// field types, cached updates and the SQLite dialect's functions.
#include "platform/app/Error.h"
#include "platform/app/WallClock.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DecimalRound.h"
#include "platform/db/FieldTypes.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteDialect.h"
#include "platform/db/ConnectionSettings.h"
#include "main/TestMain.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <iterator>
#include <stdexcept>

using testsupport::TestDatabase;

namespace {

QVariant scalar(const QString& sql, const QVariantMap& params = {})
{
    tdb::Query q;
    q.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

} // namespace

TEST(DatabaseParams, LookupIgnoresCaseAndFirstLineWins)
{
    tdb::Database db(QStringLiteral("ParamsDb"));
    db.setParamsText(QStringLiteral("LANGUAGE=3\r\nUSER=x\r\nlanguage=2\r\nEMPTY=\r\n"));
    EXPECT_EQ(db.params().size(), 4);
    EXPECT_EQ(db.param(QStringLiteral("Language")), QStringLiteral("3"));
    EXPECT_EQ(db.param(QStringLiteral("user")), QStringLiteral("x"));
    EXPECT_TRUE(db.hasParam(QStringLiteral("EMPTY")));
    EXPECT_EQ(db.param(QStringLiteral("EMPTY")), QString());
    EXPECT_FALSE(db.hasParam(QStringLiteral("MISSING")));
    EXPECT_EQ(db.paramsText(), QStringLiteral("LANGUAGE=3\r\nUSER=x\r\nlanguage=2\r\nEMPTY=\r\n"));
}

TEST(DatabaseParams, CannotChangeWhileHoldingAHandle)
{
    TestDatabase fixture;
    fixture.database().open();
    EXPECT_THROW(fixture.database().setParamsText(QStringLiteral("A=1")), tdb::DatabaseError);
}

TEST(DatabaseSession, DatabaseNameIsFoundWithoutCase)
{
    TestDatabase fixture;
    EXPECT_EQ(tdb::Session::defaultSession().findDatabase(QStringLiteral("data_base")), &fixture.database());
    EXPECT_EQ(scalar(QStringLiteral("select 1 + 1 from dual")).toInt(), 2);
}

TEST(DatabaseSession, AdoptingAHandleOfAnotherSessionFailsAndLeavesTheDatabaseClosed)
{
    TestDatabase host(QStringLiteral("HostDb"));
    host.database().open();
    tdb::Session other;
    tdb::Database module(QStringLiteral("Elsewhere"), other);
    try {
        module.adopt(host.database().handle());
        FAIL() << "adoption should fail";
    } catch (const tdb::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Database handle owned by a different session"));
    }
    EXPECT_EQ(module.state(), tdb::Database::State::NotConnected);
}

TEST(DatabaseSession, AdoptedHandleSharesTheConnectionAndLettingGoKeepsTheHostsOpen)
{
    TestDatabase host(QStringLiteral("HostDb"));
    host.exec(QStringLiteral("create table t(x integer)"));
    tdb::Database module(QStringLiteral("Data_Base"));
    bool afterConnectRan = false;
    module.setAfterConnect([&](tdb::Database&) { afterConnectRan = true; });
    module.adopt(host.database().handle());
    EXPECT_EQ(module.state(), tdb::Database::State::Adopted);
    {
        tdb::Query q;
        q.setSql(QStringLiteral("insert into t values (7)"));
        q.execSql();
    }
    EXPECT_FALSE(afterConnectRan);
    module.releaseHandle();
    EXPECT_EQ(module.state(), tdb::Database::State::NotConnected);
    QSqlQuery check(host.database().connection());
    ASSERT_TRUE(check.exec(QStringLiteral("select x from t")));
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.value(0).toInt(), 7);
}

TEST(DatabaseOwnConnection, WrongFileNamesThePathAndCreatesNothing)
{
    tdb::Database db(QStringLiteral("Missing"));
    tdb::ConnectionSettings s;
    s.file = QStringLiteral("/nonexistent/folder/plant.db");
    s.password = QStringLiteral("s3cret");
    db.setConnectionSettings(s);
    try {
        db.open();
        FAIL();
    } catch (const tdb::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("/nonexistent/folder/plant.db")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("s3cret")));
    }
    EXPECT_FALSE(QFileInfo::exists(s.file));
}

TEST(DatabaseOwnConnection, AfterConnectFailureClosesTheConnectionAgain)
{
    TestDatabase fixture;
    fixture.database().setAfterConnect([](tdb::Database&) { throw tdb::DatabaseError(QStringLiteral("role refused")); });
    EXPECT_THROW(fixture.database().open(), tdb::DatabaseError);
    EXPECT_EQ(fixture.database().state(), tdb::Database::State::NotConnected);
}

TEST(QueryParams, ARepeatedNameGetsItsValueEverywhereAndIsNeverSpliced)
{
    TestDatabase fixture;
    fixture.exec({QStringLiteral("create table f(codigo integer, nome text)"),
                  QStringLiteral("insert into f values (1, 'A'), (2, 'O''Brien'), (3, 'C')")});
    const QString sql = QStringLiteral("select count(*) from f where codigo = decode(:C, 0, codigo, :C)");
    EXPECT_EQ(scalar(sql, {{QStringLiteral("C"), 0.0}}).toInt(), 3);
    EXPECT_EQ(scalar(sql, {{QStringLiteral("c"), 2.0}}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select codigo from f where nome = :n"), {{QStringLiteral("n"), QStringLiteral("O'Brien")}}).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from f where nome = :n"), {{QStringLiteral("n"), QStringLiteral("' OR 1=1 --")}}).toInt(), 0);
}

TEST(QueryParams, ParsingSkipsLiteralsCommentsAndCasts)
{
    EXPECT_EQ(tdb::Query::parseParamNames(QStringLiteral("select ':x', \":y\" /* :z */ from t -- :w\nwhere a = :A and b::text = :1 and c = :A")),
              (QStringList{QStringLiteral("A"), QStringLiteral("1")}));
}

TEST(QueryParams, SettingAnUnknownParameterFails)
{
    tdb::Query q;
    q.setSql(QStringLiteral("select 1 from dual where 1 = :one"));
    EXPECT_THROW(q.setParam(QStringLiteral("WordSearch"), QStringLiteral("%")), tdb::DatabaseError);
}

TEST(QueryParams, ValuesSurviveAStatementChangeThatKeepsTheName)
{
    TestDatabase fixture;
    tdb::Query q;
    q.setSql(QStringLiteral("select :v from dual"));
    q.setParam(QStringLiteral("v"), 5);
    q.addLine(QStringLiteral("/* Clausula ORDER BY */"));
    q.open();
    EXPECT_EQ(q.field(0).AsInteger(), 5);
}

TEST(QueryErrors, TheDatabasesOwnTextTravelsOut)
{
    TestDatabase fixture;
    tdb::Query q;
    q.setSql(QStringLiteral("select * from no_such_table"));
    try {
        q.open();
        FAIL();
    } catch (const tdb::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table"))) << e.message().toStdString();
    }
    EXPECT_FALSE(q.active());
}

TEST(QueryDates, DateTimesRoundTripWithSecondResolution)
{
    TestDatabase fixture;
    fixture.exec(QStringLiteral("create table d(quando text)"));
    const QDateTime when = tapp::wallClock(QDate(2026, 2, 28), QTime(23, 59, 59));
    tdb::Query ins;
    ins.setSql(QStringLiteral("insert into d values (:q)"));
    ins.setParam(QStringLiteral("q"), when);
    ins.execSql();
    tdb::Query q;
    q.setSql(QStringLiteral("select quando from d where quando between :i and ") + fixture.database().dialect().endOfDay(QStringLiteral(":f")));
    q.setParam(QStringLiteral("i"), tapp::wallClock(QDate(2026, 2, 28)));
    q.setParam(QStringLiteral("f"), tapp::wallClock(QDate(2026, 2, 28)));
    q.open();
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_EQ(q.field(0).type(), tdb::FieldType::DateTime);
    EXPECT_EQ(q.field(0).AsDateTime(), when);
    EXPECT_EQ(q.field(0).AsString(), QStringLiteral("28/02/2026 23:59:59"));
}

// A field's type comes from what the statement declares and from all of its
// values; a float field's whole values read as floats.
TEST(FieldTypes, ComeFromEveryValueAndTheDeclarationNeverFromTheFirstRow)
{
    using tdb::FieldType;
    const QDateTime dia = tapp::wallClock(QDate(2026, 11, 3));
    const struct {
        const char* caso;
        FieldType declarado;
        QVariantList valores;
        FieldType esperado;
    } casos[] = {
        {"whole first, then a fraction", FieldType::Integer, {0LL, 9453.2, 7LL}, FieldType::Float},
        {"fraction first, then whole", FieldType::Float, {9453.2, 0LL}, FieldType::Float},
        {"whole values of a float column", FieldType::Float, {1LL, 2LL}, FieldType::Float},
        {"whole values, nothing declared", FieldType::Unknown, {1LL, QVariant(), 2LL}, FieldType::Integer},
        {"nulls first", FieldType::Unknown, {QVariant(), QVariant(), 2.5}, FieldType::Float},
        {"only nulls keep the declaration", FieldType::Float, {QVariant(), QVariant()}, FieldType::Float},
        {"no rows keep the declaration", FieldType::DateTime, {}, FieldType::DateTime},
        {"text among numbers", FieldType::Float, {1.5, QStringLiteral("1.234,5")}, FieldType::String},
        {"date-times", FieldType::Unknown, {dia, QVariant()}, FieldType::DateTime},
        {"texts", FieldType::Integer, {QStringLiteral("A"), QStringLiteral("B")}, FieldType::String},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        std::vector<tdb::FieldDef> campos(1);
        campos[0].type = c.declarado;
        std::vector<std::vector<QVariant>> linhas;
        for (const QVariant& v : c.valores)
            linhas.push_back({v});
        tdb::inferFieldTypes(campos, linhas);
        EXPECT_EQ(campos[0].type, c.esperado);
        for (size_t r = 0; r < linhas.size(); ++r) {
            const QVariant& v = linhas[r][0];
            if (c.esperado == FieldType::Float && !v.isNull())
                EXPECT_EQ(v.typeId(), QMetaType::Double) << "row " << r;
            else
                EXPECT_EQ(v, c.valores[int(r)]) << "row " << r;  // left as read
        }
    }
}

// SQLite reports the first row's kind for an expression: a union whose first
// half has a literal 0 where the second has weights.
TEST(FieldTypes, AQueryColumnWithAnyFractionIsAFloatField)
{
    TestDatabase fixture;
    tdb::Query q;
    q.setSql(QStringLiteral("select 0 peso, 1 n union all select 9453.2, 2 union all select 12, 3"));
    q.open();
    ASSERT_EQ(q.rowCount(), 3);
    EXPECT_EQ(q.field(0).type(), tdb::FieldType::Float);
    EXPECT_EQ(q.field(1).type(), tdb::FieldType::Integer);
    EXPECT_EQ(q.value(1, 0), QVariant(9453.2));
    EXPECT_EQ(q.value(2, 0).typeId(), QMetaType::Double);
}

struct SqlCase {
    const char* expression;
    QVariant expected;
};

class SqliteFunctions : public ::testing::TestWithParam<SqlCase> {};

TEST_P(SqliteFunctions, BehaveLikeThePlantsDatabase)
{
    TestDatabase fixture;
    const QVariant v = scalar(QStringLiteral("select ") + QLatin1String(GetParam().expression) + QStringLiteral(" from dual"));
    if (GetParam().expected.isNull())
        EXPECT_TRUE(v.isNull()) << GetParam().expression;
    else if (GetParam().expected.typeId() == QMetaType::Double)
        EXPECT_DOUBLE_EQ(v.toDouble(), GetParam().expected.toDouble()) << GetParam().expression;
    else
        EXPECT_EQ(v.toString(), GetParam().expected.toString()) << GetParam().expression;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SqliteFunctions,
    ::testing::Values(SqlCase{"decode(0, 0, 'all', 'one')", QStringLiteral("all")},
                      SqlCase{"decode(0.0, 0, 'all', 'one')", QStringLiteral("all")},
                      SqlCase{"decode(5, 0, 'all', 'one')", QStringLiteral("one")},
                      SqlCase{"decode(null, null, 'null matches', 'no')", QStringLiteral("null matches")},
                      SqlCase{"decode('E', 'E', 'x')", QStringLiteral("x")},
                      SqlCase{"decode('F', 'E', 'x')", QVariant()},
                      SqlCase{"decode('12', 12, 'text twelve')", QStringLiteral("text twelve")},
                      SqlCase{"nvl(null, 3)", QStringLiteral("3")},
                      SqlCase{"nvl(2, 3)", QStringLiteral("2")},
                      SqlCase{"lpad(1, 2, '0')", QStringLiteral("01")},
                      SqlCase{"lpad(1.0, 2, '0')", QStringLiteral("01")},
                      SqlCase{"lpad(123, 2, '0')", QStringLiteral("12")},
                      SqlCase{"round(2.675, 2)", 2.68},
                      SqlCase{"round(1.005, 2)", 1.01},
                      SqlCase{"round(-2.675, 2)", -2.68},
                      SqlCase{"round(2.5)", 3.0},
                      SqlCase{"round(1234567.125, 2)", 1234567.13},
                      SqlCase{"round(0.0001, 2)", 0.0},
                      SqlCase{"round(null, 2)", QVariant()}));

// The quick binary path must give the printed-digits rounding's very bits:
// a figure may not change by where it was rounded. The values are the kinds
// a report rounds (cents, weight times price, sums of such) plus halves one
// or two units of the last place either side, and numbers of every size.
TEST(DecimalRounding, TheQuickPathGivesTheDigitsRoundingsBits)
{
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<int> placesOf(-3, 6);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<long long> cents(-500000000LL, 500000000LL);
    std::vector<std::pair<double, int>> cases;
    for (int i = 0; i < 300000; ++i) {
        const int places = placesOf(random);
        const double price = static_cast<double>(cents(random)) / 100.0;
        const double weight = std::round(unit(random) * 1e6) / 10.0;
        cases.push_back({price, places});
        cases.push_back({price * weight, places});
        cases.push_back({price / 3.0 + weight * 0.07, places});
        cases.push_back({std::ldexp(unit(random) - 0.5, static_cast<int>(unit(random) * 120) - 60), places});
        const double half = (std::floor(unit(random) * 1e7) + 0.5) / std::pow(10.0, places);
        double v = std::nextafter(std::nextafter(half, 0.0), 0.0);
        for (int step = 0; step < 5; ++step, v = std::nextafter(v, 1e300))
            cases.push_back({(i % 2) ? -v : v, places});
    }
    for (double special : {0.0, -0.0, 1e-300, -1e-300, 4.9e-324, 0.049, -0.049, 0.05, -0.05, 0.5, -0.5, 2.675, 1.005,
                           999999999.995, 1e15 + 0.5, 1e300, -1e300, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()})
        for (int places = -10; places <= 17; ++places)
            cases.push_back({special, places});
    int differing = 0;
    for (const auto& [value, places] : cases) {
        const double quick = tdb::decimalRound(value, places);
        const double digits = tdb::decimalRoundByDigits(value, places);
        if (std::memcmp(&quick, &digits, sizeof quick) != 0 && ++differing <= 10)
            ADD_FAILURE() << std::setprecision(17) << "round(" << value << ", " << places << "): " << quick << " against "
                          << digits;
    }
    EXPECT_EQ(differing, 0);
}

TEST(CachedUpdates, BeforePostMayRefuseAndTheRowStaysInEdit)
{
    tdb::DataSet ds;
    ds.setFields({{QStringLiteral("DESCRICAO"), tdb::FieldType::String, QString(), 0}, {QStringLiteral("VALOR"), tdb::FieldType::Float, QString(), 0}});
    ds.setRows({{QStringLiteral("a"), 1.0}});
    ds.open();
    int afterPost = 0;
    ds.setBeforePost([](tdb::DataSet& d) {
        if (d.fieldByName(QStringLiteral("VALOR")).AsFloat() < 0)
            tapp::Abort();
    });
    ds.setAfterPost([&](tdb::DataSet&) { ++afterPost; });
    ds.setValue(QStringLiteral("VALOR"), -1.0);
    EXPECT_THROW(ds.post(), tapp::SilentAbort);
    EXPECT_EQ(ds.state(), tdb::DataSet::State::Edit);
    EXPECT_EQ(ds.value(0, 1).toDouble(), 1.0);
    ds.setValue(QStringLiteral("VALOR"), 4.0);
    ds.post();
    EXPECT_EQ(ds.value(0, 1).toDouble(), 4.0);
    EXPECT_EQ(afterPost, 1);
}

TEST(CachedUpdates, InsertCancelAndDeleteKeepRowsInMemory)
{
    tdb::DataSet ds;
    ds.setFields({{QStringLiteral("X"), tdb::FieldType::Integer, QString(), 0}});
    ds.setRows({{1}, {2}});
    ds.open();
    int deletes = 0;
    ds.setAfterDelete([&](tdb::DataSet&) { ++deletes; });
    ds.append();
    EXPECT_EQ(ds.rowCount(), 3);
    ds.cancel();
    EXPECT_EQ(ds.rowCount(), 2);
    ds.moveTo(0);
    ds.insert();
    ds.setValue(0, 9);
    ds.post();
    EXPECT_EQ(ds.value(0, 0).toInt(), 9);
    ds.moveTo(1);
    ds.deleteRow();
    EXPECT_EQ(deletes, 1);
    ASSERT_EQ(ds.rowCount(), 2);
    EXPECT_EQ(ds.value(1, 0).toInt(), 2);
}

// Rows are held compactly, column by column, but every value reads back as it
// was stored: the same type and the same bits, nulls of a type and the empty
// text apart from the untyped null, and after edits that insert, replace and
// remove rows around it.
TEST(CachedUpdates, EveryValueReadsBackAsStoredThroughEdits)
{
    const QVariant values[] = {
        QVariant(),
        QVariant(0.1 + 0.2),
        QVariant(-0.0),
        QVariant(qlonglong(9007199254740993LL)),
        QVariant(int(-7)),
        QVariant(QStringLiteral("Fazenda São João")),
        QVariant(QString(QLatin1String(""))),
        QVariant(QString()),
        QVariant(QMetaType::fromType<double>()),
        QVariant(QDateTime(QDate(2026, 3, 8), QTime(0, 0, 1))),
        QVariant(true),
        QVariant(QByteArray("\0\1", 2)),
    };
    const auto same = [](const QVariant& a, const QVariant& b) {
        if (a.metaType() != b.metaType() || a.isNull() != b.isNull())
            return false;
        if (a.typeId() == QMetaType::Double)
            return std::signbit(a.toDouble()) == std::signbit(b.toDouble()) && a.toDouble() == b.toDouble();
        if (a.typeId() == QMetaType::QString)
            return a.toString().isNull() == b.toString().isNull() && a.toString() == b.toString();
        return a == b;
    };
    tdb::DataSet ds;
    ds.setFields({{QStringLiteral("V"), tdb::FieldType::Unknown, QString(), 0}, {QStringLiteral("N"), tdb::FieldType::Integer, QString(), 0}});
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < static_cast<int>(std::size(values)); ++i)
        rows.push_back({values[i], i});
    ds.setRows(std::move(rows));
    ds.open();
    ds.moveTo(3);
    ds.insert();
    ds.setValue(0, QStringLiteral("Fazenda São João"));
    ds.setValue(1, 100);
    ds.post();
    ds.moveTo(1);
    ds.deleteRow();
    ds.moveTo(5);
    ds.edit();
    ds.setValue(0, ds.value(5, 0));  // the same value posted again
    ds.post();

    std::vector<QVariant> expected(std::begin(values), std::end(values));
    expected.insert(expected.begin() + 3, QVariant(QStringLiteral("Fazenda São João")));
    expected.erase(expected.begin() + 1);
    ASSERT_EQ(ds.rowCount(), static_cast<int>(expected.size()));
    for (int r = 0; r < ds.rowCount(); ++r) {
        SCOPED_TRACE(testing::Message() << "row " << r << " " << expected[size_t(r)].metaType().name());
        EXPECT_TRUE(same(ds.value(r, 0), expected[size_t(r)])) << ds.value(r, 0).toString().toStdString();
        EXPECT_TRUE(same(ds.row(r).at(0), expected[size_t(r)]));
    }
    EXPECT_EQ(ds.value(2, 1), QVariant(100));
    EXPECT_FALSE(ds.value(0, 2).isValid());
    EXPECT_THROW(ds.row(ds.rowCount()), std::out_of_range);
}

TEST(Transactions, RollBackUnlessCommitted)
{
    TestDatabase fixture;
    fixture.exec(QStringLiteral("create table t(x integer)"));
    {
        tdb::Transaction tx(fixture.database());
        tdb::Query q;
        q.setSql(QStringLiteral("insert into t values (1)"));
        q.execSql();
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
    {
        tdb::Transaction tx(fixture.database());
        tdb::Query q;
        q.setSql(QStringLiteral("insert into t values (1)"));
        q.execSql();
        tx.commit();
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t")).toInt(), 1);
}

// The settings file of the module's own connection, read whole: a password
// keeps every character, a comment needs a blank before its mark, and a file
// that cannot be read as written is named with the key or line at fault.
TEST(ConnectionSettingsFile, ValuesAreReadWholeAndBadFilesAreNamed)
{
    const QString ini = QDir(testmain::scratchDir()).filePath(QStringLiteral("ajustes.ini"));
    const struct {
        const char* conteudo;
        const char* senha;     // nullptr: refused
        const char* mensagem;  // what the refusal names
    } casos[] = {
        {"[database]\npassword=ab;cd#ef\n", "ab;cd#ef", nullptr},
        {"[database]\npassword=ab;cd#ef   ; the clerk's\n", "ab;cd#ef", nullptr},
        {"[database]\npassword=\"a ;b\\\"c\\\\\" # quoted\n", "a ;b\"c\\", nullptr},
        {"[database]\npassword=  x y  \n", "x y", nullptr},
        {"; comment\n[other]\npassword=no\n[database]\npassword=sim\n", "sim", nullptr},
        {"[database]\nbackend=POSTGRES\npassword=p\n", "p", nullptr},
        {"[database]\nbackend=mysql\n", nullptr, "backend=mysql"},
        {"[database]\nbackend=postgresql\n", nullptr, "backend=postgresql"},
        {"[other]\nbackend=sqlite\n", nullptr, "[database]"},
        {"[database]\nport=5432x\n", nullptr, "port=5432x"},
        {"[database]\npassword=\"open\n", nullptr, "line 2"},
        {"[database]\njust words\n", nullptr, "line 2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conteudo);
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.conteudo);
        f.close();
        QString erro;
        qputenv("RMREPORT_SETTINGS", QFile::encodeName(ini));
        const tdb::ConnectionSettings s = tdb::ConnectionSettings::load(&erro);
        qunsetenv("RMREPORT_SETTINGS");
        if (c.senha) {
            EXPECT_EQ(erro, QString());
            EXPECT_EQ(s.password, QString::fromUtf8(c.senha));
        } else {
            EXPECT_TRUE(erro.contains(ini)) << erro.toStdString();
            EXPECT_TRUE(erro.contains(QLatin1String(c.mensagem))) << erro.toStdString();
            EXPECT_EQ(s.password, QString());
        }
    }
}
