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
#include "platform/db/SqliteStatement.h"
#include "platform/db/ConnectionSettings.h"
#include "main/TestMain.h"
#include "support/NullBindings.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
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

// The Query names no database, so a caller keeps a TestDatabase alive around the call. A result
// without rows gives an invalid QVariant, which toInt() turns into 0; tests that expect 0
// therefore use count(*) or an expression, which yield a row.
QVariant scalar(const QString& sql, const QVariantMap& params = {})
{
    tdb::Query q;
    q.setSql(sql);
    // Values go in after the statement is set, because setParam refuses a name that the current
    // statement does not contain.
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

} // namespace

TEST(DatabaseParams, LookupIgnoresCaseAndFirstLineWins)
{
    tdb::Database db(QStringLiteral("ParamsDb"));
    // The third line repeats the first key in another case. It still counts as a line of its own,
    // hence size 4, but a lookup stops at the first match and gives 3, not 2.
    db.setParamsText(QStringLiteral("LANGUAGE=3\r\nUSER=x\r\nlanguage=2\r\nEMPTY=\r\n"));
    EXPECT_EQ(db.params().size(), 4);
    EXPECT_EQ(db.param(QStringLiteral("Language")), QStringLiteral("3"));
    EXPECT_EQ(db.param(QStringLiteral("user")), QStringLiteral("x"));
    // A key with nothing after the equals sign is present with an empty value; hasParam is what
    // tells it from a key that is absent.
    EXPECT_TRUE(db.hasParam(QStringLiteral("EMPTY")));
    EXPECT_EQ(db.param(QStringLiteral("EMPTY")), QString());
    EXPECT_FALSE(db.hasParam(QStringLiteral("MISSING")));
    // The text comes back exactly as it was set, with the repeated key, the order and the line
    // endings kept.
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
    // Comparing addresses shows that the session finds the registered object itself, not another
    // database of a like name.
    EXPECT_EQ(tdb::Session::defaultSession().findDatabase(QStringLiteral("data_base")), &fixture.database());
    EXPECT_EQ(scalar(QStringLiteral("select 1 + 1 from dual")).toInt(), 2);
}

TEST(DatabaseSession, AdoptingAHandleOfAnotherSessionFailsAndLeavesTheDatabaseClosed)
{
    TestDatabase host(QStringLiteral("HostDb"));
    host.database().open();
    // The module registers in this second session while the host's handle belongs to another one,
    // and adopt compares the two.
    tdb::Session other;
    tdb::Database module(QStringLiteral("Elsewhere"), other);
    try {
        module.adopt(host.database().handle());
        FAIL() << "adoption should fail";
    } catch (const tdb::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Database handle owned by a different session"));
    }
    // The refusal leaves no half-adopted state: the module is as it was before the call.
    EXPECT_EQ(module.state(), tdb::Database::State::NotConnected);
}

TEST(DatabaseSession, AdoptedHandleSharesTheConnectionAndLettingGoKeepsTheHostsOpen)
{
    TestDatabase host(QStringLiteral("HostDb"));
    host.exec(QStringLiteral("create table t(x integer)"));
    tdb::Database module(QStringLiteral("Data_Base"));
    // The hook is for connections that a database opens itself, as the test of a failing hook
    // below shows. Adopting a handle that is already connected must not run it a second time.
    bool afterConnectRan = false;
    module.setAfterConnect([&](tdb::Database&) { afterConnectRan = true; });
    module.adopt(host.database().handle());
    EXPECT_EQ(module.state(), tdb::Database::State::Adopted);
    {
        // The inner scope ends the query before the handle is released, so no statement is left
        // over from the module's use of the connection.
        tdb::Query q;
        q.setSql(QStringLiteral("insert into t values (7)"));
        q.execSql();
    }
    EXPECT_FALSE(afterConnectRan);
    module.releaseHandle();
    EXPECT_EQ(module.state(), tdb::Database::State::NotConnected);
    // Reading through the host's own connection proves two things at once: it is still open after
    // the release, and the module's insert of 7 went into the host's database.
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
    // The password is set only so that the message can be searched for it: an error may name the
    // path but must not show the password.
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
    // open() runs the hook once the connection exists. An exception from it has to reach the
    // caller and also undo the connection, or the database would stay open without its setup.
    fixture.database().setAfterConnect([](tdb::Database&) { throw tdb::DatabaseError(QStringLiteral("role refused")); });
    EXPECT_THROW(fixture.database().open(), tdb::DatabaseError);
    EXPECT_EQ(fixture.database().state(), tdb::Database::State::NotConnected);
}

TEST(QueryParams, ARepeatedNameGetsItsValueEverywhereAndIsNeverSpliced)
{
    TestDatabase fixture;
    fixture.exec({QStringLiteral("create table f(codigo integer, nome text)"),
                  QStringLiteral("insert into f values (1, 'A'), (2, 'O''Brien'), (3, 'C')")});
    // The name :C stands twice and both places need the value. With 0, decode returns codigo, the
    // condition becomes codigo = codigo and all 3 rows count. With 2 it falls to the default, :C,
    // and only row 2 counts. The second call passes a lower-case name, so names match without
    // regard to case.
    const QString sql = QStringLiteral("select count(*) from f where codigo = decode(:C, 0, codigo, :C)");
    EXPECT_EQ(scalar(sql, {{QStringLiteral("C"), 0.0}}).toInt(), 3);
    EXPECT_EQ(scalar(sql, {{QStringLiteral("c"), 2.0}}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select codigo from f where nome = :n"), {{QStringLiteral("n"), QStringLiteral("O'Brien")}}).toInt(), 2);
    // Put into the text, this value would close the quote and make the condition true for all 3
    // rows. Bound, it is just a name that nobody has, so the count is 0.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from f where nome = :n"), {{QStringLiteral("n"), QStringLiteral("' OR 1=1 --")}}).toInt(), 0);
}

TEST(QueryParams, NullValuesOfEveryTypeAreBoundAsNull)
{
    TestDatabase fixture;
    const QString sql = QStringLiteral("select case when :P is null then 1 else 0 end");
    // Each entry carries the answer expected for it. The case expression yields a row whatever is
    // bound, so a 0 here means "not null" and never "no row".
    for (const testsupport::NullBinding& c : testsupport::nullBindings())
        EXPECT_EQ(scalar(sql, {{QStringLiteral("P"), c.value}}).toInt(), c.isNull) << c.what;
}

TEST(QueryParams, ParsingSkipsLiteralsCommentsAndCasts)
{
    // Skipped are :x in a string, :y in a quoted name, :z in a block comment, :w in a line comment
    // that ends at the newline, and the double colon of the cast. What is left is A, 1, A; each
    // name is listed once, in order of first appearance, and a name may be a digit.
    EXPECT_EQ(tdb::Query::parseParamNames(QStringLiteral("select ':x', \":y\" /* :z */ from t -- :w\nwhere a = :A and b::text = :1 and c = :A")),
              (QStringList{QStringLiteral("A"), QStringLiteral("1")}));
}

TEST(QueryParams, SettingAnUnknownParameterFails)
{
    tdb::Query q;
    q.setSql(QStringLiteral("select 1 from dual where 1 = :one"));
    // No database is needed for this: the name is checked against the parsed statement. A misspelt
    // name thus fails where it is set instead of leaving a parameter silently null.
    EXPECT_THROW(q.setParam(QStringLiteral("WordSearch"), QStringLiteral("%")), tdb::DatabaseError);
}

TEST(QueryParams, ValuesSurviveAStatementChangeThatKeepsTheName)
{
    TestDatabase fixture;
    tdb::Query q;
    q.setSql(QStringLiteral("select :v from dual"));
    q.setParam(QStringLiteral("v"), 5);
    // Adding a line changes the statement after the value was set. The parameter v is still in the
    // new text, so its 5 must be carried over and not reset.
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
    // A failed open leaves the query inactive, so callers cannot take it for an empty result.
    EXPECT_FALSE(q.active());
}

// What a read gave: the columns and every row, nulls as invalid values.
struct Lido {
    QStringList nomes;
    // QMetaType ids, one per column in the order of nomes, kept as plain ints so that two reads
    // compare with ==.
    std::vector<int> tipos;
    std::vector<std::vector<QVariant>> linhas;
};

// Takes what SqliteStatement::read delivers and keeps it for comparison. Given pararEm, it also
// plays a consumer that gives up in the middle of a read.
class Coletor : public tdb::RowSink {
public:
    explicit Coletor(int pararEm = -1) : m_pararEm(pararEm) {}
    void columns(const QStringList& names, const std::vector<QMetaType>& types) override
    {
        lido.nomes = names;
        for (const QMetaType& t : types)
            lido.tipos.push_back(t.id());
    }
    void row(std::vector<QVariant>& values) override
    {
        // The check comes before the row is stored: with pararEm 2, two rows are kept and the
        // third call throws. The default of -1 never equals a size, so such a collector takes
        // every row.
        if (int(lido.linhas.size()) == m_pararEm)
            throw std::runtime_error("stopped");
        lido.linhas.push_back(values);
    }
    Lido lido;

private:
    int m_pararEm;
};

// The reference side of the comparison: runs the same statement through Qt's own driver and puts
// the result in the same shape that Coletor builds.
Lido LidoPeloDriver(const QSqlDatabase& db, const QString& sql, const QVariantMap& valores)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Asks the driver for floating-point values as doubles, so that MesmoValor can compare them
    // bit for bit.
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    // The map's keys have no colon while Qt's placeholders do. The whole map is offered for every
    // statement, including names that the statement does not use.
    for (auto it = valores.begin(); it != valores.end(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    Lido lido;
    // Names and types are taken before the first next(), so a statement that returns no rows still
    // has columns to compare.
    const QSqlRecord r = q.record();
    for (int c = 0; c < r.count(); ++c) {
        lido.nomes << r.fieldName(c);
        lido.tipos.push_back(r.field(c).metaType().id());
    }
    while (q.next()) {
        std::vector<QVariant> linha;
        // The driver may return a null that carries a type. Nulls become invalid values here, the
        // form Lido uses for them on both sides.
        for (int c = 0; c < r.count(); ++c)
            linha.push_back(q.isNull(c) ? QVariant() : q.value(c));
        lido.linhas.push_back(linha);
    }
    return lido;
}

// Same type and same bits: 0.0 and -0.0, or 1 and 1.0, are different reads.
bool MesmoValor(const QVariant& a, const QVariant& b)
{
    // Types are compared first because QVariant's == converts between numbers and would call 1 and
    // 1.0 equal.
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        // Comparing the bytes tells 0.0 from -0.0, which == does not, and lets a NaN match one
        // with the same bits, which == would refuse.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

// Reports read SQLite rows straight from its handle; what they get must be
// what Qt's driver would have given for the same statement and values.
TEST(SqliteReads, GiveTheDriversNamesTypesAndValues)
{
    TestDatabase fixture;
    // The first row is all null, so a type cannot be taken from its values. The next two hold
    // extremes: both ends of the 64-bit integers, the smallest positive double, empty text and an
    // empty blob. The last two put values into columns declared for another kind, and include a
    // text that is cut-off UTF-8.
    fixture.exec(QStringList{
        "create table t(i integer, n int, r real, d double, m numeric(15,2), s varchar(20), b blob, f boolean, "
        "dt date, x, \"Quoted\" text)",
        "insert into t values (null, null, null, null, null, null, null, null, null, null, null)",
        "insert into t values (-9223372036854775808, 7, -0.0, 0.1, 12.5, 'Açaí 😀', x'00ff10', 1, "
        "'2026-02-28 23:59:59', 2.5, '')",
        "insert into t values (9223372036854775807, 8, 1e308, 4.9e-324, 7, 'a''b', x'', 0, 'x', 'texto', ' ')",
        "insert into t values (3, 'not a number', 2, '3.0', 'abc', 12, 'texto', 'sim', 5, x'41', null)",
        "insert into t values (4, 5, 6, 7, 8, cast(x'c3' as text), 9, 10, 11, 12, 13)",
    });
    QSqlDatabase db = fixture.database().connection();
    // One value for each kind of binding. LONG does not fit in 32 bits, NULO is an invalid value
    // while NULLTEXT is a null of type text, and BYTES gives its length because it begins with a
    // zero byte, where a plain C string would end.
    const QVariantMap valores{
        {"DOUBLE", 2.5},
        {"INT", 3},
        {"LONG", QVariant(qlonglong(1) << 40)},
        {"TEXT", QStringLiteral("Açaí")},
        {"NULO", QVariant()},
        {"NULLTEXT", QVariant(QString())},
        {"BOOL", true},
        {"BYTES", QByteArray("\x00\x01", 2)},
    };
    // The same columns are read with the all-null row first, with a row of values first, and with
    // no row at all, since the reported type can depend on the first row. The union starts with a
    // whole number and goes on with a fraction, and :INT + :INT repeats a parameter.
    const char* casos[] = {
        "select * from t",
        "select * from t where i is not null",
        "select * from t where 0",
        "select i + 0 soma, s || '' junto, r * 1, null nada, x from t",
        "select i + 0, s || '' from t where i is not null order by i desc",
        "select i + 0 from t where 0",
        "select 0 peso union all select 9453.2",
        "select :DOUBLE, :INT, :LONG, :TEXT, :NULO, :NULLTEXT, :BOOL, :BYTES, :INT + :INT, typeof(:NULLTEXT)",
        "select count(*) from t where s = :TEXT or i = :LONG",
        "select x'' vazio, '' nada, 'ç' c",
    };
    for (const char* sql : casos) {
        SCOPED_TRACE(sql);
        const QString texto = QString::fromUtf8(sql);
        const Lido esperado = LidoPeloDriver(db, texto, valores);
        Coletor coletor;
        // The reader asks for each value by its name without the colon. A name missing from the
        // map would give an invalid value, which means null.
        tdb::SqliteStatement::read(db, texto, [&](const QString& nome) { return valores.value(nome); }, coletor);
        EXPECT_EQ(coletor.lido.nomes, esperado.nomes);
        EXPECT_EQ(coletor.lido.tipos, esperado.tipos);
        // Stops the test on a mismatch, because the loops below index both results by the expected
        // sizes.
        ASSERT_EQ(coletor.lido.linhas.size(), esperado.linhas.size());
        for (size_t r = 0; r < esperado.linhas.size(); ++r)
            for (size_t c = 0; c < esperado.linhas[r].size(); ++c)
                EXPECT_TRUE(MesmoValor(coletor.lido.linhas[r][c], esperado.linhas[r][c]))
                    << "row " << r << " column " << c << ": " << coletor.lido.linhas[r][c].toString().toStdString()
                    << " (" << coletor.lido.linhas[r][c].typeName() << ") against "
                    << esperado.linhas[r][c].toString().toStdString() << " (" << esperado.linhas[r][c].typeName() << ")";
    }
}

// A read stopped half-way, or one that failed, holds no lock on the file: a
// writer gets in at once. The database's own text travels out; only one
// statement runs.
TEST(SqliteReads, AStoppedOrFailedReadLeavesTheFileFreeAndSaysWhy)
{
    TestDatabase fixture;
    fixture.exec(QStringList{"create table t(v integer)", "insert into t values (1), (2), (3), (4)"});
    QSqlDatabase db = fixture.database().connection();
    const auto nenhum = [](const QString&) { return QVariant(); };
    // Takes two of the four rows and throws on the third. The exception must pass through read
    // unchanged, after read has let go of its statement.
    Coletor parar(2);
    EXPECT_THROW(tdb::SqliteStatement::read(db, QStringLiteral("select v from t"), nenhum, parar), std::runtime_error);
    EXPECT_EQ(parar.lido.linhas.size(), 2u);

    // Gives the message of the failure. If the read succeeds it gives "no error", a text that none
    // of the checks below would accept.
    const auto falha = [&](const char* sql) {
        Coletor coletor;
        try {
            tdb::SqliteStatement::read(db, QString::fromUtf8(sql), nenhum, coletor);
        } catch (const tdb::DatabaseError& e) {
            return e.message();
        }
        return QStringLiteral("no error");
    };
    EXPECT_TRUE(falha("select v from nada").contains(QStringLiteral("no such table")));
    EXPECT_TRUE(falha("select 1 from t where v = 1 / ''x").contains(QStringLiteral("syntax error")));
    EXPECT_TRUE(falha("select 1; delete from t").contains(QStringLiteral("multiple statements")));
    // The subtraction gives the lowest 64-bit integer, whose absolute value is one more than the
    // highest. Unlike a missing table or a syntax error, this shows up only when the statement
    // runs, so errors after compiling are covered too.
    EXPECT_TRUE(falha("select abs(-9223372036854775807 - 1)").contains(QStringLiteral("integer overflow")));

    {
        // A second connection to the same file plays the writer. Its block ends before
        // removeDatabase, because Qt wants every QSqlDatabase and QSqlQuery on a connection gone
        // before the name is removed.
        QSqlDatabase outro = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("escritor"));
        outro.setDatabaseName(fixture.file());
        // Without a timeout, a lock left behind by one of the reads makes BEGIN EXCLUSIVE fail at
        // once instead of waiting for it to go away.
        outro.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        ASSERT_TRUE(outro.open());
        QSqlQuery w(outro);
        EXPECT_TRUE(w.exec(QStringLiteral("BEGIN EXCLUSIVE"))) << w.lastError().text().toStdString();
        EXPECT_TRUE(w.exec(QStringLiteral("delete from t"))) << w.lastError().text().toStdString();
        EXPECT_TRUE(w.exec(QStringLiteral("COMMIT"))) << w.lastError().text().toStdString();
        outro.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("escritor"));
    // The first connection still works after all those failures and sees the delete that the other
    // one committed.
    Coletor depois;
    tdb::SqliteStatement::read(db, QStringLiteral("select count(*) from t"), nenhum, depois);
    ASSERT_EQ(depois.lido.linhas.size(), 1u);
    EXPECT_EQ(depois.lido.linhas[0][0], QVariant(qlonglong(0)));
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
    // Both bounds are given as the same day. endOfDay moves the upper one to the end of that day;
    // compared with the bare date, a row at 23:59:59 would fall outside.
    q.setSql(QStringLiteral("select quando from d where quando between :i and ") + fixture.database().dialect().endOfDay(QStringLiteral(":f")));
    q.setParam(QStringLiteral("i"), tapp::wallClock(QDate(2026, 2, 28)));
    q.setParam(QStringLiteral("f"), tapp::wallClock(QDate(2026, 2, 28)));
    q.open();
    ASSERT_EQ(q.rowCount(), 1);
    // The column is declared as text, yet the stored value is recognised as a date-time and shown
    // with the day first.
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
    // Nulls have no say, and with nothing but nulls or no rows the declaration stands. One
    // fraction, or a declared Float, makes whole numbers a Float field. A single text makes the
    // field String whatever was declared, as with 1.5 beside "1.234,5".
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
        // One column is enough. inferFieldTypes starts from the declared type set here, replaces
        // it with the result, and converts values in linhas in place.
        std::vector<tdb::FieldDef> campos(1);
        campos[0].type = c.declarado;
        std::vector<std::vector<QVariant>> linhas;
        for (const QVariant& v : c.valores)
            linhas.push_back({v});
        tdb::inferFieldTypes(campos, linhas);
        EXPECT_EQ(campos[0].type, c.esperado);
        for (size_t r = 0; r < linhas.size(); ++r) {
            const QVariant& v = linhas[r][0];
            // In a Float field the whole values must have become doubles: 0LL turns into 0.0. In
            // other fields nothing may change, so 1.5 stays a double even where the field became
            // String.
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
    // The first column holds 0, 9453.2 and 12, so it is a Float field, and the 12 must be read as
    // a double although SQLite returns it as an integer. The second holds 1, 2 and 3 and stays
    // Integer.
    q.setSql(QStringLiteral("select 0 peso, 1 n union all select 9453.2, 2 union all select 12, 3"));
    q.open();
    ASSERT_EQ(q.rowCount(), 3);
    EXPECT_EQ(q.field(0).type(), tdb::FieldType::Float);
    EXPECT_EQ(q.field(1).type(), tdb::FieldType::Integer);
    EXPECT_EQ(q.value(1, 0), QVariant(9453.2));
    EXPECT_EQ(q.value(2, 0).typeId(), QMetaType::Double);
}

// The type of expected also picks the comparison: an invalid value demands null, a double is
// compared as a number, and the rest is compared as text.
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

// In decode, null matches null, the text '12' matches the number 12, and no match without a
// default gives null. lpad cuts what is too long, 123 to 12, and pads 1.0 as 1. round goes by the
// printed digits: 2.675 is stored slightly below that figure, so rounding its binary value would
// give 2.67 where 2.68 is wanted. Halves go away from zero, so -2.675 gives -2.68.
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
    // A fixed seed makes the same values come up on the next run, so a failure can be repeated.
    std::mt19937_64 random(20261215);
    // Negative places round to the left of the decimal point: -3 rounds to thousands.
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
        // A number between -0.5 and 0.5 is scaled by a power of two from -60 to 59, which spreads
        // the sizes far beyond what prices and weights reach.
        cases.push_back({std::ldexp(unit(random) - 0.5, static_cast<int>(unit(random) * 120) - 60), places});
        // Builds a tie at the chosen place: 1234567.5 with places 2 becomes 12345.675, as near as
        // a double can hold it.
        const double half = (std::floor(unit(random) * 1e7) + 0.5) / std::pow(10.0, places);
        // Starts two representable doubles below the tie and steps up five times, giving two
        // below, the tie itself and two above. These are the values where a quick rounding is most
        // likely to go the wrong way. Odd rounds use the negative side.
        double v = std::nextafter(std::nextafter(half, 0.0), 0.0);
        for (int step = 0; step < 5; ++step, v = std::nextafter(v, 1e300))
            cases.push_back({(i % 2) ? -v : v, places});
    }
    // Signed zeros, tiny and huge values and infinities are tried at every place from -10 to 17,
    // wider than the random range, to reach the limits of the quick path.
    for (double special : {0.0, -0.0, 1e-300, -1e-300, 4.9e-324, 0.049, -0.049, 0.05, -0.05, 0.5, -0.5, 2.675, 1.005,
                           999999999.995, 1e15 + 0.5, 1e300, -1e300, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()})
        for (int places = -10; places <= 17; ++places)
            cases.push_back({special, places});
    int differing = 0;
    for (const auto& [value, places] : cases) {
        const double quick = tdb::decimalRound(value, places);
        const double digits = tdb::decimalRoundByDigits(value, places);
        // The bytes are compared so that 0.0 against -0.0 counts as a difference. The counter
        // rises only on a mismatch and takes in all of them, while only the first ten are printed,
        // with 17 digits, enough to identify a double.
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
    // The hook already sees the new value through the field, before it is written to the row.
    // Abort() throws SilentAbort, which leaves post() without storing anything.
    ds.setBeforePost([](tdb::DataSet& d) {
        if (d.fieldByName(QStringLiteral("VALOR")).AsFloat() < 0)
            tapp::Abort();
    });
    ds.setAfterPost([&](tdb::DataSet&) { ++afterPost; });
    // No edit() comes first: setting a value puts the open data set into the Edit state by itself.
    ds.setValue(QStringLiteral("VALOR"), -1.0);
    EXPECT_THROW(ds.post(), tapp::SilentAbort);
    EXPECT_EQ(ds.state(), tdb::DataSet::State::Edit);
    // The refused -1 is held only as the pending edit; the stored row still has 1. The next
    // setValue goes on with the same edit, and its 4 is accepted.
    EXPECT_EQ(ds.value(0, 1).toDouble(), 1.0);
    ds.setValue(QStringLiteral("VALOR"), 4.0);
    ds.post();
    EXPECT_EQ(ds.value(0, 1).toDouble(), 4.0);
    // Two posts were tried and one went through, so the after-post hook ran once.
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
    // The new row counts at once, before any post, and cancel takes it away again.
    ds.append();
    EXPECT_EQ(ds.rowCount(), 3);
    ds.cancel();
    EXPECT_EQ(ds.rowCount(), 2);
    ds.moveTo(0);
    // insert puts the new row before the current one, so the rows become 9, 1, 2. Deleting row 1
    // then removes the 1 and leaves 9, 2.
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
    // Each value would suffer from some shortcut in storage: 9007199254740993 is 2 to the 53rd
    // plus 1 and does not fit in a double, -7 is an int and not a 64-bit integer, empty text
    // differs from null text, and a null of type double differs from a null without a type.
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
    // QVariant's == is not strict enough here. The type and null state are compared first; doubles
    // then need the same sign as well, and strings must agree on being null, since Qt calls a null
    // and an empty string equal.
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
    // The inserted row lands at 3 and pushes the rest down; removing row 1 pulls it to 2 and puts
    // the later rows back at their old numbers. Row 5 is thus the original text row, whose text
    // equals the inserted one.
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

    // Repeats the edits on a plain vector, in the same order because the second position depends
    // on the first. Posting row 5 with its own value changes nothing, so it has no counterpart
    // here.
    std::vector<QVariant> expected(std::begin(values), std::end(values));
    expected.insert(expected.begin() + 3, QVariant(QStringLiteral("Fazenda São João")));
    expected.erase(expected.begin() + 1);
    ASSERT_EQ(ds.rowCount(), static_cast<int>(expected.size()));
    for (int r = 0; r < ds.rowCount(); ++r) {
        SCOPED_TRACE(testing::Message() << "row " << r << " " << expected[size_t(r)].metaType().name());
        EXPECT_TRUE(same(ds.value(r, 0), expected[size_t(r)])) << ds.value(r, 0).toString().toStdString();
        EXPECT_TRUE(same(ds.row(r).at(0), expected[size_t(r)]));
    }
    // The second column must have moved along with the first: row 2 is the inserted one and
    // carries its 100.
    EXPECT_EQ(ds.value(2, 1), QVariant(100));
    // The data set has columns 0 and 1. Asking for a column beyond them gives an invalid value,
    // while asking row() for a row past the end throws.
    EXPECT_FALSE(ds.value(0, 2).isValid());
    EXPECT_THROW(ds.row(ds.rowCount()), std::out_of_range);
}

TEST(Transactions, RollBackUnlessCommitted)
{
    TestDatabase fixture;
    fixture.exec(QStringLiteral("create table t(x integer)"));
    {
        // Leaves its block without commit, so the destructor rolls the insert back. The count runs
        // after the block and must find nothing.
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
        // Once committed, the destructor has nothing left to undo and the row stays.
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
    // A mark inside a word belongs to the password, and quotes keep blanks and marks, with a
    // backslash before a quote or another backslash. The backend name ignores case, but postgresql
    // is not accepted for postgres. A port must be a whole number from 1 to 65535, so 0, 65536 and
    // 5432x are refused. An unclosed quote or a line without a key is reported by its line number.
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
        {"[database]\nport=-1\n", nullptr, "port=-1"},
        {"[database]\nport=0\n", nullptr, "port=0"},
        {"[database]\nport=65536\n", nullptr, "port=65536"},
        {"[database]\npassword=\"open\n", nullptr, "line 2"},
        {"[database]\njust words\n", nullptr, "line 2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conteudo);
        QFile f(ini);
        // Every case writes the same file, so it is truncated to keep nothing of the case before,
        // and closed before load reads it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.conteudo);
        f.close();
        QString erro;
        // load takes the path from this variable. It is unset again straight after, so that later
        // tests do not pick up the scratch file.
        qputenv("RMREPORT_SETTINGS", QFile::encodeName(ini));
        const tdb::ConnectionSettings s = tdb::ConnectionSettings::load(&erro);
        qunsetenv("RMREPORT_SETTINGS");
        if (c.senha) {
            EXPECT_EQ(erro, QString());
            EXPECT_EQ(s.password, QString::fromUtf8(c.senha));
        } else {
            // A refusal names both the file and the culprit, and the settings come back without a
            // password instead of half filled.
            EXPECT_TRUE(erro.contains(ini)) << erro.toStdString();
            EXPECT_TRUE(erro.contains(QLatin1String(c.mensagem))) << erro.toStdString();
            EXPECT_EQ(s.password, QString());
        }
    }
}

// A section after [database] ends it: every key of [database] stays read,
// and the same keys in the later section are not the database's.
TEST(ConnectionSettingsFile, ASectionAfterDatabaseEndsItWithoutLosingIt)
{
    const QString ini = QDir(testmain::scratchDir()).filePath(QStringLiteral("secoes.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The second section repeats each key with another value and adds file, which the first lacks.
    // A parser that ran on past the section's end would show up in any of the checks, and one that
    // started afresh would lose the first values.
    f.write("[database]\nbackend=postgres\nhost=db1\nport=5433\nname=plant\nuser=clerk\npassword=sim\ndefault_company=2\n"
            "[relatorios]\nbackend=sqlite\nfile=/srv/outra.db\nhost=outro\nport=6000\nname=outra\nuser=outro\npassword=nao\n"
            "default_company=9\n");
    f.close();
    QString erro;
    // readFile is given the path, so this test needs no environment variable.
    const tdb::ConnectionSettings s = tdb::ConnectionSettings::readFile(ini, &erro);
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(s.backend, QStringLiteral("postgres"));
    EXPECT_EQ(s.host, QStringLiteral("db1"));
    EXPECT_EQ(s.port, 5433);
    EXPECT_EQ(s.database, QStringLiteral("plant"));
    EXPECT_EQ(s.user, QStringLiteral("clerk"));
    EXPECT_EQ(s.password, QStringLiteral("sim"));
    EXPECT_EQ(s.defaultCompany, QStringLiteral("2"));
    // Only the later section has a file key, so an empty value shows that nothing leaked from
    // there.
    EXPECT_EQ(s.file, QString());
}
