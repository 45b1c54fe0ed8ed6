// The database layer and the module's server routines on a PostgreSQL plant
// database: what the embedded database shows, on a real server, plus what only
// a server has: a connection that dies under the module and two clerks
// writing the same table at once.
#include "data/DatabaseRoutines.h"
#include "data/U_Datamodule_Library.h"
#include "errors/U_Erro.h"
#include "main/TestMain.h"
#include "module/Module.h"
#include "plantdb/PlantDb.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/app/Error.h"
#include "platform/app/WallClock.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/PgStatement.h"
#include "platform/db/PostgresDialect.h"
#include "platform/db/Query.h"
#include "platform/lang/LangDispatcher.h"
#include "support/BackendJson.h"
#include "support/NullBindings.h"
#include "support/PgCluster.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>

using testsupport::PgCluster;
using testsupport::PgPlant;

namespace {

// Spliced into statement text, since a table name cannot be a bound value. The lock test and the
// concurrent saves work on the same table.
const QString kBrackets = QStringLiteral("TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA");

// Sets each entry of params without asking hasParam(), unlike execute(), so callers pass just the
// names their statement uses. The database name picks the connection: "Data_Base" by default,
// "Leitor", "Outra" or "HostDb" where a test needs another one.
QVariant scalar(const QString& sql, const QVariantMap& params = {}, const QString& database = QStringLiteral("Data_Base"))
{
    tdb::Query q(database);
    q.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    // An empty result and an SQL NULL both come back as a null QVariant, so a caller's isNull()
    // accepts either, and toInt() turns either into 0.
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

// Runs statements on "Data_Base", each with the values of the names it uses.
void execute(const QStringList& statements, const QVariantMap& params = {})
{
    tdb::Query q;
    for (const QString& s : statements) {
        q.setSql(s);
        for (auto it = params.begin(); it != params.end(); ++it) {
            // One map serves a whole list of statements, as a dialect may spell one action in
            // several of them; a statement that lacks a name is left alone instead of being given
            // a parameter it does not have.
            if (q.hasParam(it.key()))
                q.setParam(it.key(), it.value());
        }
        q.execSql();
    }
}

// Setup rows the module never writes itself, with a plain exec on db's
// connection (positional binds).
void setUpRows(tdb::Database& db, const QString& sql, const QVariantList& binds = {})
{
    // Goes straight to Qt Sql, without tdb::Query and without the dialect's rewrite, so the text
    // must already be in the server's own SQL and its placeholders must be question marks.
    QSqlQuery q(db.connection());
    if (!q.prepare(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec())
        throw std::runtime_error((q.lastError().text() + QStringLiteral(" in: ") + sql).toStdString());
}

// The three rows carry what the tests count on: codes that add up to 6, a quote inside the second
// name, and one state written both as 'mg' and 'MG', so a match that ignores case finds two rows
// and 'Sp' finds one.
void addCompanies(tdb::Database& db)
{
    setUpRows(db, QStringLiteral("INSERT INTO talvo_fis.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF) VALUES "
                                 "(1, 'Alfa', 'SP'), (2, 'O''Brien Carnes', 'mg'), (3, 'Gama', 'MG')"));
}

// The type of the expected value picks the comparison, so a case must state its type with care:
// 6.0 is compared as a number, while a value of any type not singled out here is compared as text.
// Null is tested first because a null variant has no type to choose by.
void expectSameValue(const QVariant& actual, const QVariant& expected, const std::string& what)
{
    if (expected.isNull())
        EXPECT_TRUE(actual.isNull()) << what << " gave " << actual.toString().toStdString();
    else if (expected.typeId() == QMetaType::Double)
        EXPECT_DOUBLE_EQ(actual.toDouble(), expected.toDouble()) << what;
    else if (expected.typeId() == QMetaType::QDateTime)  // readings: their fields, in any time zone
        EXPECT_EQ(tapp::wallClock(actual.toDateTime()), tapp::wallClock(expected.toDateTime())) << what;
    else
        EXPECT_EQ(actual.toString(), expected.toString()) << what;
}

// The database layer over a fresh plant database: "Data_Base" with an own
// connection as the cluster's superuser.
class PgQuery : public ::testing::Test {
protected:
    // The plant comes first because the connection settings are taken from it. demo() is virtual
    // and is called here rather than in a constructor, where a derived fixture's override would
    // not yet be in effect.
    void SetUp() override
    {
        RM_REQUIRE_POSTGRES(PgCluster::shared().start());
        m_plant = std::make_unique<PgPlant>(PgCluster::shared(), demo());
        m_db = std::make_unique<tdb::Database>(QStringLiteral("Data_Base"));
        m_db->setConnectionSettings(m_plant->settings());
    }
    void TearDown() override
    {
        // Reverse order of SetUp(): the connection goes before the plant database it points to.
        m_db.reset();
        m_plant.reset();
    }
    // A null pointer asks for a plant without demo data; PgDemoQuery overrides it to get a filled
    // one.
    virtual const plantdb::DemoOptions* demo() const { return nullptr; }

    std::unique_ptr<PgPlant> m_plant;
    std::unique_ptr<tdb::Database> m_db;
};

// One statement run with one value: name is passed as the caller would write it, which may differ
// in case from the placeholder, and rows is the count the statement must return.
struct ParamCase {
    const char* sql;
    const char* name;
    QVariant value;
    int rows;
};

// Each value is set once under its name although the statement may hold the placeholder twice; a
// count that comes out right shows that both places received it.
TEST_F(PgQuery, ARepeatedNameGetsItsValueEverywhereAndIsNeverSpliced)
{
    addCompanies(*m_db);
    setUpRows(*m_db, QStringLiteral("INSERT INTO talvo.talvo_session (name, n_value) VALUES ('a', 1), ('b', 2.5), ('c', 2.5)"));
    // DECODE makes 0 mean every company: with 0.0 the condition becomes e.CODIGO_EMPRESA =
    // e.CODIGO_EMPRESA and counts 3 rows, with 2.0 it counts 1, with 7.0 none.
    const char* byCompany = "select count(*) from talvo_fis.EMPRESA e "
                            "where e.CODIGO_EMPRESA = DECODE(:CODIGO_EMPRESA, 0, e.CODIGO_EMPRESA, :CODIGO_EMPRESA)";
    // The same pattern with a fraction: 2.5 has to arrive unrounded to find the two rows that hold
    // it, and 0.0 finds all three.
    const char* byAmount = "select count(*) from talvo.talvo_session s where s.n_value = DECODE(:VALOR, 0, s.n_value, :VALOR)";
    // Here the letter E stands for every state. Other values are upper-cased on both sides, so
    // "mg" finds the rows stored as 'mg' and 'MG'.
    const char* byState = "select count(*) from talvo_fis.EMPRESA e where UPPER(e.UF) = DECODE(UPPER(:UF),'E',UPPER(e.UF),UPPER(:UF))";
    // The values with quotes tell binding from splicing. Spliced in, the quote in the company name
    // would end the literal early, and ' OR 1=1 -- would make the condition true for all 3 rows;
    // bound, it is just a name that no company has.
    const char* byName = "select count(*) from talvo_fis.EMPRESA e where e.RAZAO_SOCIAL = :NOME";
    // The second row spells the name in lower case while the statement has it in capitals:
    // parameter names match without regard to case.
    const ParamCase cases[] = {
        {byCompany, "CODIGO_EMPRESA", 0.0, 3},
        {byCompany, "codigo_empresa", 2.0, 1},
        {byCompany, "CODIGO_EMPRESA", 7.0, 0},
        {byAmount, "VALOR", 0.0, 3},
        {byAmount, "VALOR", 2.5, 2},
        {byState, "UF", QStringLiteral("E"), 3},
        {byState, "UF", QStringLiteral("mg"), 2},
        {byState, "UF", QStringLiteral("Sp"), 1},
        {byName, "NOME", QStringLiteral("O'Brien Carnes"), 1},
        {byName, "NOME", QStringLiteral("' OR 1=1 --"), 0},
        {byName, "NOME", QStringLiteral("\\' OR 1=1 --"), 0},
    };
    for (const ParamCase& c : cases) {
        EXPECT_EQ(scalar(QString::fromLatin1(c.sql), {{QString::fromLatin1(c.name), c.value}}).toInt(), c.rows)
            << c.sql << " with " << c.value.toString().toStdString();
    }
}

TEST_F(PgQuery, NullValuesOfEveryTypeAreBoundAsNull)
{
    // The CAST gives the placeholder a type, since IS NULL alone offers the server nothing to
    // infer one from. The statement answers 1 or 0, which is compared with the flag of each
    // binding, so values that must not turn into NULL are checked as well.
    const QString sql = QStringLiteral("SELECT CASE WHEN CAST(:P AS text) IS NULL THEN 1 ELSE 0 END");
    for (const testsupport::NullBinding& c : testsupport::nullBindings())
        EXPECT_EQ(scalar(sql, {{QStringLiteral("P"), c.value}}).toInt(), c.isNull) << c.what;
}

// Two rows lie one second apart on either side of midnight, 28/02 23:59:59 and 01/03 00:00:00. The
// count a period returns then shows exactly where its upper end falls.
TEST_F(PgQuery, DateTimesRoundTripAndOnlyTheExtendedLastDayReachesItsLastSecond)
{
    const QDateTime lastSecond(QDate(2026, 2, 28), QTime(23, 59, 59));
    for (const QDateTime& when : {lastSecond, QDateTime(QDate(2026, 3, 1), QTime(0, 0))}) {
        execute({QStringLiteral("INSERT INTO talvo_fis.INCONSISTENCIA_PENDENTE (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, "
                                "DESCRICAO_ERRO) VALUES (1, :DATA, 1, 'X', 'D', 'e')")},
                {{QStringLiteral("DATA"), when}});
    }
    struct Case {
        QString lastDay;
        QVariant bound;
        int rows;
    };
    // endOfDay() wraps the placeholder's text, not the value, so the statement extends whatever
    // day is bound later.
    const QString extended = m_db->dialect().endOfDay(QStringLiteral(":DATA_FINAL"));
    // The plain bound ends the period at 28/02 00:00:00, where it also starts, and finds nothing.
    // Extended, it reaches 23:59:59 and finds the first row, whether the day is bound as a date or
    // as a date with time. Extended from 1 March it takes in both rows.
    const Case cases[] = {
        {QStringLiteral(":DATA_FINAL"), QDateTime(QDate(2026, 2, 28), QTime(0, 0)), 0},
        {extended, QDateTime(QDate(2026, 2, 28), QTime(0, 0)), 1},
        {extended, QDate(2026, 2, 28), 1},
        {extended, QDateTime(QDate(2026, 3, 1), QTime(0, 0)), 2},
    };
    for (const Case& c : cases) {
        tdb::Query q;
        q.setSql(QStringLiteral("SELECT DATA FROM talvo_fis.INCONSISTENCIA_PENDENTE WHERE DATA BETWEEN :DATA_INICIAL AND ")
                 + c.lastDay + QStringLiteral(" ORDER BY DATA"));
        q.setParam(QStringLiteral("DATA_INICIAL"), QDateTime(QDate(2026, 2, 28), QTime(0, 0)));
        q.setParam(QStringLiteral("DATA_FINAL"), c.bound);
        q.open();
        ASSERT_EQ(q.rowCount(), c.rows) << c.lastDay.toStdString() << " " << c.bound.toString().toStdString();
        if (c.rows == 0)
            continue;
        EXPECT_EQ(q.field(0).type(), tdb::FieldType::DateTime);
        // ORDER BY DATA puts 28/02 23:59:59 first in the two-row result too, so one expected value
        // serves every case that returns rows. The comparison is by clock reading, so the time
        // zone attached to the value plays no part.
        EXPECT_EQ(tapp::wallClock(q.field(0).AsDateTime()), tapp::wallClock(lastSecond));
        EXPECT_EQ(q.field(0).AsString(), QStringLiteral("28/02/2026 23:59:59"));
    }
}

// Runs the spellings whose text differs between backends or that PostgreSQL does not know by
// itself, such as DECODE, NVL and FROM dual, and compares each single value with
// expectSameValue().
TEST_F(PgQuery, TheOtherServerSpellingsOfTheModuleRun)
{
    addCompanies(*m_db);
    tdb::Dialect& d = m_db->dialect();
    const QDateTime noon(QDate(2026, 3, 2), QTime(12, 0));
    const QDateTime midnight(QDate(2026, 3, 1), QTime(0, 0));
    struct Case {
        QString sql;
        QVariantMap params;
        QVariant expected;
    };
    // Uses the same parameter as selector and as key: 0 gives the fixed text '0 - Todas', 1 looks
    // the company up and joins code and name into '1 - Alfa'.
    const QString empresa = QStringLiteral(
        "SELECT DECODE(:CODIGO_EMPRESA, 0, '0 - Todas', (SELECT EMP.CODIGO_EMPRESA || ' - ' || EMP.razao_social "
        "FROM talvo_fis.empresa EMP WHERE EMP.codigo_empresa = :CODIGO_EMPRESA)) P_EMPRESA FROM dual");
    // The expected values can be worked out by hand. The period text is exactly 23 characters
    // long, so VARCHAR(23) cuts nothing off. No session row was inserted, so MAX gives NULL and
    // NVL makes it 0. The company codes add up to 1 + 2 + 3 = 6. Noon on 2 March less midnight on
    // 1 March is 1.5 days, and midnight on 1 March less one second is 28/02 23:59:59.
    const Case cases[] = {
        {empresa, {{QStringLiteral("CODIGO_EMPRESA"), 0.0}}, QStringLiteral("0 - Todas")},
        {empresa, {{QStringLiteral("CODIGO_EMPRESA"), 1.0}}, QStringLiteral("1 - Alfa")},
        {QStringLiteral("SELECT CAST(:P_PERIODO AS VARCHAR(23)) FROM dual"),
         {{QStringLiteral("P_PERIODO"), QStringLiteral("01/02/2026 a 28/02/2026")}},
         QStringLiteral("01/02/2026 a 28/02/2026")},
        {QStringLiteral("SELECT NVL(MAX(s.n_value), 0) FROM talvo.talvo_session s"), {}, 0.0},
        {QStringLiteral("SELECT NVL(SUM(e.CODIGO_EMPRESA), 0) FROM talvo_fis.EMPRESA e"), {}, 6.0},
        {QStringLiteral("SELECT ") + d.dayDiff(QStringLiteral(":A"), QStringLiteral(":B")) + QStringLiteral(" FROM dual"),
         {{QStringLiteral("A"), noon}, {QStringLiteral("B"), midnight}},
         1.5},
        {QStringLiteral("SELECT ") + d.addSeconds(QStringLiteral(":A"), -1) + QStringLiteral(" FROM dual"),
         {{QStringLiteral("A"), midnight}},
         QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59))},
        {QStringLiteral("SELECT TRIM(") + d.currentUser() + QStringLiteral(") FROM dual"), {}, PgCluster::shared().superuser().toUpper()},
    };
    for (const Case& c : cases)
        expectSameValue(scalar(c.sql, c.params), c.expected, c.sql.toStdString());
}

TEST_F(PgQuery, TheLookupDialogsInlineViewRunsWithItsMarkerLines)
{
    // The lookup layout: the caller's statement as an inline view closed by a
    // line of its own, then the WHERE and ORDER BY markers.
    setUpRows(*m_db, QStringLiteral("INSERT INTO talvo_fis.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa'), (2, 'Beta'), (3, 'Alfama')"));
    tdb::Query q;
    // The column titles are quoted because they contain accents, a space and capitals; inside
    // quotes the server compares them exactly, so the WHERE and ORDER BY lines must repeat the
    // inline view's spelling letter for letter.
    q.setSql(QStringList{QStringLiteral("SELECT * FROM ("),
                         QStringLiteral("select codigo_empresa \"Código\", razao_social \"Razão Social\" from talvo_fis.empresa"),
                         QStringLiteral(")"), QStringLiteral("/* Clausula WHERE */"),
                         QStringLiteral("WHERE Upper(\"Razão Social\") LIKE :PG_VALOR_PESQUISA"),
                         QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"Código\" DESC")});
    // The pattern is in capitals because the statement upper-cases the column. It matches 'Alfa'
    // and 'Alfama' but not 'Beta', and the descending order puts code 3 first.
    q.setParam(QStringLiteral("PG_VALOR_PESQUISA"), QStringLiteral("ALFA%"));
    q.open();
    ASSERT_EQ(q.rowCount(), 2);
    EXPECT_EQ(q.field(0).AsInteger(), 3);
    // The title must come back with its accents and capitals intact, since it is the field's name
    // as well.
    EXPECT_EQ(q.fieldDef(1).name, QStringLiteral("Razão Social"));
}

// Every column the server sends is read from its text by its declared type;
// one statement holds them all, with the edge spellings the server writes
// (exponents, NaN, infinities, fractions of a second, bytes).
TEST_F(PgQuery, EachServerTypeReadsAsItsValueAndFieldType)
{
    using FT = tdb::FieldType;
    const double inf = std::numeric_limits<double>::infinity();
    // The variant's own type is part of the expectation: an int, a qlonglong and a double of equal
    // worth are three different answers here.
    struct Case {
        const char* expression;
        QVariant value;
        FT type;
    };
    // Several values are picked for what a careless conversion would do to them. 9007199254740993
    // is one more than 2 to the 53rd power, which a double cannot hold. The real 0.1 must equal
    // the double 0.1, which works when its text is read but not when a float is widened. The empty
    // varchar is a string, not NULL. A boolean counts as an Integer field yet keeps a bool value,
    // and a time of day has a QTime value although its field type is Unknown.
    const Case cases[] = {
        {"CAST(-7 AS smallint)", -7, FT::Integer},
        {"CAST(-2147483648 AS integer)", std::numeric_limits<int>::min(), FT::Integer},
        {"CAST(26 AS oid)", 26, FT::Integer},
        {"CAST(9007199254740993 AS bigint)", qlonglong(9007199254740993LL), FT::Integer},
        {"CAST(-0.10 AS numeric(10,2))", -0.1, FT::Float},
        {"CAST(123456789012.345678 AS numeric)", 123456789012.345678, FT::Float},
        {"CAST(3 AS numeric)", 3.0, FT::Float},
        {"CAST(1e-7 AS float8)", 1e-7, FT::Float},
        {"CAST(1.5e300 AS float8)", 1.5e300, FT::Float},
        {"CAST('-Infinity' AS float8)", -inf, FT::Float},
        {"CAST(0.1 AS real)", 0.1, FT::Float},
        {"true", true, FT::Integer},
        {"DATE '2026-02-28'", tapp::wallClock(QDate(2026, 2, 28)), FT::DateTime},
        {"TIMESTAMP '2026-03-01 13:05:07'", tapp::wallClock(QDate(2026, 3, 1), QTime(13, 5, 7)), FT::DateTime},
        {"TIMESTAMP '2026-03-01 13:05:07.25'", tapp::wallClock(QDate(2026, 3, 1), QTime(13, 5, 7, 250)), FT::DateTime},
        {"TIMESTAMP '0099-01-02 03:04:05'", tapp::wallClock(QDate(99, 1, 2), QTime(3, 4, 5)), FT::DateTime},
        {"TIME '13:05:07'", QTime(13, 5, 7), FT::Unknown},
        {"CAST('Fêmeas ç' AS text)", QStringLiteral("Fêmeas ç"), FT::String},
        {"CAST('' AS varchar(5))", QStringLiteral(""), FT::String},
        {"CAST(NULL AS numeric)", QVariant(), FT::Float},
        {"CAST(NULL AS timestamp)", QVariant(), FT::DateTime},
        {"CAST('\\x00ff41' AS bytea)", QByteArray("\x00\xff" "A", 3), FT::Blob},
    };
    QStringList columns;
    // Each column gets an alias of its own, c0, c1 and so on, because several expressions would
    // otherwise share the name the server gives an unnamed column. The text is decoded as UTF-8
    // for the accented literal.
    for (const Case& c : cases)
        columns << QString::fromUtf8(c.expression) + QStringLiteral(" AS c%1").arg(columns.size());
    tdb::Query q;
    q.setSql(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")));
    q.open();
    ASSERT_EQ(q.rowCount(), 1);
    // Columns were added in the order of the cases, so the index serves for both.
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        const QVariant v = q.field(i).value();
        EXPECT_EQ(q.field(i).type(), c.type) << c.expression;
        // A NULL still has its column's declared type, which was checked just above; only the
        // value comparisons are passed over.
        if (c.value.isNull()) {
            EXPECT_TRUE(v.isNull()) << c.expression;
            continue;
        }
        // Compared before the value, because QVariant equality converts between number types: an
        // int 26 would equal a qlonglong 26 and hide a wrong type.
        EXPECT_EQ(v.typeId(), c.value.typeId()) << c.expression << " gave " << v.typeName();
        if (c.value.typeId() == QMetaType::Double)
            EXPECT_EQ(v.toDouble(), c.value.toDouble()) << c.expression;  // bit for bit, not nearly
        else
            EXPECT_EQ(v, c.value) << c.expression << " gave " << v.toString().toStdString();
    }
    // NaN has a query of its own since it is not equal even to itself, so the comparison in the
    // loop above could not pass for it.
    tdb::Query nan;
    nan.setSql(QStringLiteral("SELECT CAST('NaN' AS float8) AS f, CAST('NaN' AS numeric) AS n"));
    nan.open();
    EXPECT_TRUE(std::isnan(nan.field(0).value().toDouble()));
    EXPECT_TRUE(std::isnan(nan.field(1).value().toDouble()));
}

// execute() and scalar() use "Data_Base", the connection the transaction is opened on, so the
// insert takes part in it without being told.
TEST_F(PgQuery, TransactionsRollBackUnlessCommitted)
{
    const QString insert = QStringLiteral("INSERT INTO talvo.talvo_config (nome, valor) VALUES ('X', '1')");
    {
        // The block ends without commit(), and the destructor rolls the insert back; the count
        // that follows runs outside the transaction and must be 0.
        tdb::Transaction tx(*m_db);
        execute({insert});
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM talvo.talvo_config")).toInt(), 0);
    {
        tdb::Transaction tx(*m_db);
        execute({insert});
        tx.commit();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM talvo.talvo_config")).toInt(), 1);
}

TEST_F(PgQuery, TheCurrentCompanyBelongsToTheConnection)
{
    // A second connection to the same plant under another name. The company is set on "Data_Base"
    // only: there it reads 3, while this connection still reads NULL, so the value lives in the
    // server session and not in a table.
    tdb::Database other(QStringLiteral("Outra"));
    other.setConnectionSettings(m_plant->settings());
    const QString get = QStringLiteral("SELECT ") + m_db->dialect().function(QStringLiteral("TALVO.PKG_TALVO.GET_EMPRESA"))
                        + QStringLiteral(" FROM dual");
    execute(m_db->dialect().procedure(QStringLiteral("TALVO.PKG_TALVO.SET_EMPRESA"), {QStringLiteral(":empresa")}),
            {{QStringLiteral("empresa"), 3.0}});
    EXPECT_EQ(scalar(get).toInt(), 3);
    EXPECT_TRUE(scalar(get, {}, QStringLiteral("Outra")).isNull());
}

// The session statements an opening runs reach the server together: all of
// them are in force afterwards, and any one it refuses fails the opening
// with the server's message, whichever of them it is.
TEST_F(PgQuery, TheOpeningsSessionStatementsAreAllInForceOrTheOpeningFails)
{
    struct Case {
        const char* role;
        const char* empresa;
        const char* refused;  // what the message names; nullptr: the opening goes through
    };
    const Case cases[] = {
        {"TALVO_USER", "3", nullptr},
        {"NO_SUCH_ROLE", "3", "no_such_role"},
        {"TALVO_USER", "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.role) + " " + c.empresa);
        // The hook runs when a connection opens, so the one left from the previous case has to be
        // closed for the new role and company to be tried.
        m_db->close();
        // The hook keeps a reference to the case, which is valid because the array outlives the
        // loop; each turn installs its own hook before it opens.
        m_db->setAfterConnect([&c](tdb::Database& db) {
            // Queries made inside the hook name the database that is being opened, so its
            // statements run on the connection just made.
            tdb::Query q(db.databaseName());
            q.execStatements(db.dialect().enableRole(QLatin1String(c.role)));
            q.execStatements(db.dialect().procedure(QStringLiteral("TALVO.SET_NLS_PARAMETERS")));
            q.setSql(db.dialect().procedure(QStringLiteral("TALVO.PKG_TALVO.SET_EMPRESA"), {QStringLiteral(":empresa")}));
            // Passed as text, so that "abc" travels to the server and is refused there, with the
            // value named in the message.
            q.setParam(QStringLiteral("empresa"), QLatin1String(c.empresa));
            q.execSql();
        });
        if (c.refused) {
            try {
                m_db->open();
                ADD_FAILURE() << "opened";
            } catch (const std::exception& e) {
                EXPECT_TRUE(tapp::messageOf(e).contains(QLatin1String(c.refused))) << tapp::messageOf(e).toStdString();
            }
            // A failed hook must not leave a half-prepared connection behind: the database ends up
            // closed, as if it had never been opened.
            EXPECT_EQ(m_db->state(), tdb::Database::State::NotConnected);
            continue;
        }
        m_db->open();
        // Each of the three statements is checked by its own effect: company 3 from SET_EMPRESA,
        // the role as current user, and the day-month order from SET_NLS_PARAMETERS.
        EXPECT_EQ(scalar(QStringLiteral("SELECT ") + m_db->dialect().function(QStringLiteral("TALVO.PKG_TALVO.GET_EMPRESA"))
                         + QStringLiteral(" FROM dual"))
                      .toInt(),
                  3);
        // The role was given in capitals, and the server folds unquoted names to lower case.
        EXPECT_EQ(scalar(QStringLiteral("SELECT current_user::text FROM dual")).toString(), QStringLiteral("talvo_user"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT current_setting('datestyle') FROM dual")).toString(), QStringLiteral("ISO, DMY"));
    }
    m_db->close();
}

// Takes the real text of a duplicate-key failure from the server and hands it back to the server's
// own message function, so the rule that recognises it is tested against the text it will meet.
TEST_F(PgQuery, ServerErrorsFindTheirMessageAndInconsistenciesAreRecordedThenCleared)
{
    addCompanies(*m_db);
    tdb::Dialect& d = m_db->dialect();
    QString raw;
    try {
        execute({QStringLiteral("INSERT INTO talvo_fis.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (:C, 'X')")},
                {{QStringLiteral("C"), 1.0}});
    } catch (const tdb::DatabaseError& e) {
        raw = e.message();
    }
    // Stays empty if the insert went through or the message was lost; either way there would be
    // nothing to translate.
    ASSERT_FALSE(raw.isEmpty());
    // The parameter's name is the digit 1, which the layer has to accept as a name like any other.
    EXPECT_EQ(scalar(QStringLiteral("select ") + d.function(QStringLiteral("talvo.pkg_erro.mensagem_erro"), {QStringLiteral(":1")})
                         + QStringLiteral(" mensagem from dual"),
                     {{QStringLiteral("1"), raw}})
                  .toString(),
              QStringLiteral("Registro já cadastrado. Não é permitido gravar outro com a mesma chave."));

    // Two pending rows with different keys: recording them must yield two rows in
    // INCONSISTENCIA_CONTABILIZACAO, and clearing must then leave none pending.
    setUpRows(*m_db, QStringLiteral("INSERT INTO talvo_fis.INCONSISTENCIA_PENDENTE (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, "
                                    "DESCRICAO_ERRO) VALUES (1, '2026-03-01', 1, 'NF', '10', 'a'), (1, '2026-03-01', 2, 'NF', '11', 'b')"));
    execute(d.procedure(QStringLiteral("TALVO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM talvo_fis.INCONSISTENCIA_CONTABILIZACAO")).toInt(), 2);
    execute(d.procedure(QStringLiteral("TALVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM talvo_fis.INCONSISTENCIA_PENDENTE")).toInt(), 0);
}

// A read that fails half-way, on the server or in the progress, throws once
// the server is done with the statement: the rows before the failure arrived
// one by one, the query keeps none of them, and the same connection takes the
// next statement.
TEST_F(PgQuery, AReadThatFailsHalfWayKeepsNoRowAndTheConnectionGoesOn)
{
    // Derived from nothing, so no handler for standard exceptions on the way can catch it: it must
    // come out of open() as the very type that was thrown.
    struct Stopped {};
    // Progress is told every 256 rows. With the zero at row 1000, 999 rows arrive and 256, 512 and
    // 768 have been passed, hence three calls. With the zero at row 1 none is made. In the last
    // case no divisor is zero; the sum is 512 after two calls and 768 after the third, which is
    // the first to reach 600 and stops the read.
    const struct {
        int zeroAt;     // the row whose divisor is zero; 0 for none
        int stopAfter;  // the progress stops the read once told this many rows; 0 for never
        // Each entry is the number of rows since the previous call, not a running total, which is
        // why the callback adds them up.
        std::vector<int> told;
        const char* state;  // the server's, when it fails
    } cases[] = {
        {1000, 0, {256, 256, 256}, "22012"},
        {1, 0, {}, "22012"},
        {0, 600, {256, 256, 256}, ""},
    };
    // The number of the server process behind the connection. Finding the same one after a failure
    // proves that the connection was kept, and not quietly replaced by a new one.
    const int backend = scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zero at " << c.zeroAt << ", stop after " << c.stopAfter);
        tdb::Query q(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("SELECT n, 1000 / (n - :Z) AS q FROM generate_series(1, 2000) n"));
        q.setParam(QStringLiteral("Z"), c.zeroAt);
        std::vector<int> told;
        q.setRowProgress([&](int rows) {
            told.push_back(rows);
            if (c.stopAfter > 0 && std::accumulate(told.begin(), told.end(), 0) >= c.stopAfter)
                throw Stopped();
        });
        // Tells the three outcomes apart: "none" if open() returned normally, the server's code if
        // it failed there, and an empty text if the progress callback stopped it.
        QString state = QStringLiteral("none");
        try {
            q.open();
        } catch (const tdb::PgError& e) {
            state = e.sqlState();
        } catch (const Stopped&) {
            state.clear();
        }
        EXPECT_EQ(state, QLatin1String(c.state));
        EXPECT_EQ(told, c.told);
        EXPECT_FALSE(q.active());
        EXPECT_TRUE(q.isEmpty());
        EXPECT_EQ(scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt(), backend);
        // The sum 2000 * 2001 / 2 = 2001000 comes out right only if no leftover row of the broken
        // read is taken for part of this answer.
        EXPECT_EQ(scalar(QStringLiteral("SELECT SUM(n) FROM generate_series(1, 2000) n")).toInt(), 2001000);
    }
}

TEST_F(PgQuery, TheTableLockNeedsATransactionAndLetsReadersThrough)
{
    // A list, since a dialect decides how many statements a lock takes; execute() runs them in
    // order on one connection.
    const QStringList lock = m_db->dialect().lockTableExclusive(kBrackets);
    EXPECT_THROW(execute(lock), tdb::DatabaseError) << "a lock outside a transaction would end with its statement";

    tdb::Database reader(QStringLiteral("Leitor"));
    // A connection of its own with a short limit. Locks are held by sessions, so a second query on
    // "Data_Base" would pass straight through the lock its own session holds.
    tdb::ConnectionSettings comLimite = m_plant->settings();
    comLimite.lockTimeoutSeconds = 1;  // the writer below waits a second for the lock
    reader.setConnectionSettings(comLimite);
    // Never committed: the lock has to last until the end of the test, when the destructor rolls
    // back and releases it.
    tdb::Transaction tx(*m_db);
    execute(lock);
    // The count must come back at once while the lock is held, since reading does not conflict
    // with it; the table is empty, so the answer is 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + kBrackets, {}, QStringLiteral("Leitor")).toInt(), 0);
    tdb::Query writer(QStringLiteral("Leitor"));
    writer.setSql(QStringLiteral("INSERT INTO ") + kBrackets + QStringLiteral(" (DESCRICAO) VALUES ('x')"));
    try {
        writer.execSql();
        FAIL() << "another writer went through the lock";
    } catch (const tdb::DatabaseError& e) {
        // The text is checked because other failures raise the same exception type; only this
        // wording shows that the writer was turned away by the other session's lock.
        EXPECT_TRUE(e.message().contains(QStringLiteral("bloqueio que outra sessão mantém"))) << e.message().toStdString();
    }
}

// The plant's routines that read the demo's registers.
class PgDemoQuery : public PgQuery {
protected:
    // The options are static because SetUp() passes a pointer to them on; they are built once and
    // shared by the tests of this fixture. The date is fixed, so the plant is not tied to the day
    // of the run.
    const plantdb::DemoOptions* demo() const override
    {
        static const plantdb::DemoOptions options = [] {
            plantdb::DemoOptions o;
            o.companies = 2;
            o.years = 0.1;
            o.scale = 0.3;
            o.today = QDate(2026, 3, 31);
            return o;
        }();
        return &options;
    }
};

// Companies 1 and 2 exist in the demo and buy in different units; company 3 does not, and the
// function must answer NULL for it rather than some default.
TEST_F(PgDemoQuery, PurchaseUnitAndSettlementTotalComeFromTheirRegisters)
{
    tdb::Dialect& d = m_db->dialect();
    const QString unit = QStringLiteral("SELECT ")
                         + d.function(QStringLiteral("talvo_pec.pkg_param_ordem_compra_gado.unidade_compra"), {QStringLiteral(":e")})
                         + QStringLiteral(" FROM dual");
    EXPECT_EQ(scalar(unit, {{QStringLiteral("e"), 1.0}}).toString(), QStringLiteral("@"));
    EXPECT_EQ(scalar(unit, {{QStringLiteral("e"), 2.0}}).toString(), QStringLiteral("KG"));
    EXPECT_TRUE(scalar(unit, {{QStringLiteral("e"), 3.0}}).isNull());

    tdb::Query settlements;
    // The function is called once for every settlement next to the total stored in the row, and
    // the two must be equal without any tolerance.
    settlements.setSql(QStringLiteral("SELECT a.ID_ACERTO, a.VALOR_TOTAL, ")
                       + d.function(QStringLiteral("talvo_pec.pkg_acerto.valor_total_acerto"), {QStringLiteral("a.id_acerto")})
                       + QStringLiteral(" VALOR_ACERTO FROM talvo_pec.ACERTO a ORDER BY a.ID_ACERTO"));
    settlements.open();
    // Guards the loop below, which would pass without checking anything if the demo had no
    // settlements.
    ASSERT_GT(settlements.rowCount(), 10);
    for (settlements.first(); !settlements.eof(); settlements.next()) {
        EXPECT_EQ(settlements.fieldByName(QStringLiteral("VALOR_ACERTO")).AsFloat(),
                  settlements.fieldByName(QStringLiteral("VALOR_TOTAL")).AsFloat())
            << settlements.fieldByName(QStringLiteral("ID_ACERTO")).AsInteger();
    }
}

// A bulk load leaves the planner's statistics behind: without them it guesses
// every table's size and the report queries scan whole tables per line.
TEST_F(PgDemoQuery, TheDemoPlantIsAnalyzed)
{
    const char* const tables[] = {"talvo_pec.lote_abate_preco", "talvo_pec.lote_abate", "talvo_pec.acerto",
                                  "talvo_pec.acerto_forma_pagamento", "talvo_pec.ordem_compra_gado",
                                  "talvo_mat.nota_entrada_item", "talvo_pcp.recepcao_materia_prima"};
    for (const char* table : tables) {
        const QString name = QString::fromLatin1(table);
        // Splits "schema.table" at the dot, since pg_stats keeps the two parts in separate
        // columns: "talvo_pec.acerto" becomes "talvo_pec" and "acerto".
        const QVariantMap which{{QStringLiteral("s"), name.section(QLatin1Char('.'), 0, 0)},
                                {QStringLiteral("t"), name.section(QLatin1Char('.'), 1, 1)}};
        // pg_stats has rows for a table's analyzed columns, so a count of zero means that the
        // table was never analyzed or was empty at the time.
        EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stats WHERE schemaname = :s AND tablename = :t"), which).toInt(), 0)
            << table << " has no column statistics";
        // reltuples is the planner's idea of the table's size. The cast to regclass turns the
        // qualified name into the table's oid.
        const double rows = scalar(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = CAST(:r AS regclass)"),
                                   {{QStringLiteral("r"), name}}).toDouble();
        const double counted = scalar(QStringLiteral("SELECT COUNT(*) FROM ") + name).toDouble();
        // Exact equality is possible because ANALYZE reads every page of a table small enough for
        // its sample, so the figure is a count and not an extrapolation. It also requires that no
        // rows were added after the analysis.
        EXPECT_EQ(rows, counted) << table;
    }
}

// ---------------------------------------------------------------------------
// The module over a PostgreSQL plant: the host's own connection as the
// superuser, the module's own connection (when it has no host's) as a clerk.

class PgModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        RM_REQUIRE_POSTGRES(PgCluster::shared().start());
        m_plant = std::make_unique<PgPlant>();
        // The settings path, the database file and the URL are settled before StartBlock(), so the
        // module does not start from values left in the surrounding environment.
        qputenv("RMREPORT_SETTINGS", QFile::encodeName(QDir(testmain::scratchDir()).filePath(QStringLiteral("none.ini"))));
        qunsetenv("RMREPORT_DB_FILE");
        qputenv("RMREPORT_DB_URL", m_plant->url(PgCluster::clerk()).toUtf8());
        host = std::make_unique<tdb::Database>(QStringLiteral("HostDb"));
        host->setConnectionSettings(m_plant->settings());
        // Opened here because the tests hand its handle to DBSync(), which needs a live connection
        // to adopt.
        host->open();
        rmmodule::StartBlock();
    }
    void TearDown() override
    {
        // The module is released before the host's connection, as it may have adopted that
        // connection; the plant goes after both, once nothing is connected to it.
        tapp::Dialogs::instance().clearResponder();
        rmmodule::LibExit();
        host.reset();
        m_plant.reset();
        qunsetenv("RMREPORT_DB_URL");
    }

    // exec(), count() and setCompany() all work on "HostDb". After DBSync() that is also the
    // module's connection, so what they do is seen by the module's routines.
    void exec(const QString& sql, const QVariantList& binds = {}) { setUpRows(*host, sql, binds); }
    int count(const QString& sql) { return scalar(sql, {}, QStringLiteral("HostDb")).toInt(); }
    // The current company belongs to the server session, so it has to be set on the connection the
    // module shares; set elsewhere, EmpresaAtual() would not see it.
    void setCompany(double code)
    {
        tdb::Query q(QStringLiteral("HostDb"));
        q.setSql(host->dialect().procedure(QStringLiteral("TALVO.PKG_TALVO.SET_EMPRESA"), {QStringLiteral(":e")}));
        q.setParam(QStringLiteral("e"), code);
        q.execSql();
    }
    // Inserts the setting or overwrites it, so a test can move the clock repeatedly. The value is
    // stored as text, for example '-10802'.
    void setClockOffset(int seconds)
    {
        exec(QStringLiteral("INSERT INTO talvo.talvo_config (nome, valor) VALUES ('SYSDATE_OFFSET_SECONDS', ?) "
                            "ON CONFLICT (nome) DO UPDATE SET valor = EXCLUDED.valor"),
             {QString::number(seconds)});
    }

    // Declared before host so that, should TearDown() not have reset them, the members are still
    // destroyed with the connection first.
    std::unique_ptr<PgPlant> m_plant;
    std::unique_ptr<tdb::Database> host;
};

TEST_F(PgModule, DBSyncTakesTheHostRowsAndTheModuleWorksOnTheHostsConnection)
{
    // Three rows, of which two carry the *BDE* prefix. DBSync() must turn those into NAME=value
    // parameters and delete them, and must leave OTHER alone.
    const QString insert = QStringLiteral("INSERT INTO talvo.talvo_session (name, c_value, n_value) VALUES (?, ?, ?)");
    exec(insert, {QStringLiteral("*BDE*USER"), QStringLiteral("x"), 2});
    exec(insert, {QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1});
    exec(insert, {QStringLiteral("OTHER"), QStringLiteral("kept"), 0});
    rmmodule::DBSync(host->handle());
    tdb::Database* db = DataModule_Library->Database1;
    EXPECT_EQ(db->state(), tdb::Database::State::Adopted);
    // The prefix is gone, and LANGUAGE stands before USER although USER was inserted first.
    EXPECT_EQ(db->params(), (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("USER=x")}));
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM talvo.talvo_session WHERE name LIKE '*BDE*%'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM talvo.talvo_session")), 1);

    EXPECT_EQ(EmpresaAtual(), 0);  // none set on the host's connection yet
    exec(QStringLiteral("INSERT INTO talvo_fis.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'Frigorífico São João Ltda')"));
    setCompany(3);
    EXPECT_EQ(EmpresaAtual(), 3);
    // Only the letters without accents are turned into capitals: the í and the ã keep their lower
    // case, and the expected text says so letter by letter.
    EXPECT_EQ(NomeEmpresa(3), QStringLiteral("FRIGORíFICO SãO JOãO LTDA"));
    // A company that does not exist gives an empty name, not an exception.
    EXPECT_EQ(NomeEmpresa(99), QString());
}

// DBSync() is not called here, so the module falls back on its own connection from the URL. The
// default company comes from a parameter and must survive being absent or unreadable.
TEST_F(PgModule, OwnConnectionLogsInAsTheClerkUnderThePlantsRole)
{
    struct Case {
        QString param;
        int expected;
    };
    // Without the parameter, or with text that is no number, company 1 is taken. "12,0" is read
    // with a decimal comma and gives 12.
    const Case cases[] = {{QString(), 1}, {QStringLiteral("abc"), 1}, {QStringLiteral("12,0"), 12}, {QStringLiteral("7"), 7}};
    tdb::Database* db = DataModule_Library->Database1;
    for (const Case& c : cases) {
        // The default company is applied when the connection is made, so each case starts from a
        // closed database.
        db->close();
        // A null string stands for "no such parameter", which is different from a parameter with
        // an empty value.
        db->setParams(c.param.isNull() ? QStringList() : QStringList{QStringLiteral("DEFAULT COMPANY=") + c.param});
        // Opens the connection by itself; the state checked next is the result of this call, as
        // the test never calls open().
        EXPECT_EQ(EmpresaAtual(), c.expected) << c.param.toStdString();
        EXPECT_EQ(db->state(), tdb::Database::State::OwnConnection);
    }
    tdb::Query who;
    // session_user is who logged in and current_user is the role in force, so the pair shows both
    // the login and the switch made after it.
    who.setSql(QStringLiteral("SELECT session_user::text USUARIO, current_user::text PAPEL FROM dual"));
    who.open();
    EXPECT_EQ(who.fieldByName(QStringLiteral("USUARIO")).AsString(), PgCluster::clerk());
    EXPECT_EQ(who.fieldByName(QStringLiteral("PAPEL")).AsString(), QStringLiteral("talvo_user"));
    // The role may read companies but not change them; an update that went through would mean that
    // the connection had kept wider rights.
    EXPECT_THROW(execute({QStringLiteral("UPDATE talvo_fis.EMPRESA SET RAZAO_SOCIAL = 'X'")}), tdb::DatabaseError);
}

// The arguments after the table are the column to return, the key column, an extra condition that
// may be empty, and the key value, whose type is kept when it is bound.
TEST_F(PgModule, ValorCampoBindsTheTypedKey)
{
    rmmodule::DBSync(host->handle());
    addCompanies(*host);
    const QString empresa = QStringLiteral("TALVO_FIS.EMPRESA");
    EXPECT_EQ(ValorCampo(empresa, QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QString(),
                         QStringLiteral("O'Brien Carnes"))
                  .toInt(),
              2);
    // As a bound value this is just a name no company bears, so the result is null. Placed in the
    // text, it would have made the condition true for every row.
    EXPECT_TRUE(ValorCampo(empresa, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("RAZAO_SOCIAL"), QString(),
                           QStringLiteral("x' OR '1'='1"))
                    .isNull());
    EXPECT_EQ(ValorCampo(empresa, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), QString(), 3.0).toString(),
              QStringLiteral("Gama"));
    // Company 3 exists, but the extra condition asks for codes above 5; both must hold, so nothing
    // is found.
    EXPECT_TRUE(ValorCampo(empresa, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                           QStringLiteral("CODIGO_EMPRESA > 5"), 3.0)
                    .isNull());
}

TEST_F(PgModule, ServerClockCheckAllowsExactlyThreeHours)
{
    // The test moves the server's clock against this program's by whole
    // seconds; a clock faked for this program alone (faketime) is another
    // clock than the server's. The embedded database's check, on the same
    // clock, runs on every day.
    if (qEnvironmentVariable("LD_PRELOAD").contains(QLatin1String("faketime")))
        GTEST_SKIP() << "this program's clock is faked and the server's is not";
    rmmodule::DBSync(host->handle());
    struct Case {
        int offsetSeconds;
        bool opens;
    };
    // Three hours are 10800 seconds and still pass. The refused cases lie two seconds beyond, in
    // both directions, which leaves room for the server's time being cut to whole seconds. The
    // last case returns to 0 and shows that a refusal does not stick.
    const Case cases[] = {{10800, true}, {10802, false}, {-10802, false}, {0, true}};
    for (const Case& c : cases) {
        setClockOffset(c.offsetSeconds);
        const QDateTime server = DataHoraServidor();
        EXPECT_EQ(server.time().msec(), 0);
        // Two seconds of slack cover the cut to whole seconds and the time that passes between the
        // two readings.
        EXPECT_NEAR(QDateTime::currentDateTime().secsTo(server), c.offsetSeconds, 2);

        // Collects each dialog request and answers it with OK, so a warning neither waits for a
        // user nor goes unnoticed.
        std::vector<tapp::DialogRequest> asked;
        tapp::ScriptedDialogs scripted([&](const tapp::DialogRequest& r) {
            asked.push_back(r);
            return tapp::mbOK;
        });
        // A QPointer turns null when its object is deleted. That is how the test sees, further
        // down, that ExibirReporting() destroyed the window, whether it was shown or not.
        QPointer<QDialog> window = new QDialog;
        bool shown = false;
        // Fires once an event loop runs, which is while the modal window is open; accepting it
        // there lets ExibirReporting() return.
        QTimer::singleShot(0, [&] {
            if (window && window->isVisible()) {
                shown = true;
                window->accept();
            }
        });
        rmmodule::ExibirReporting(window, true);
        EXPECT_EQ(shown, c.opens) << c.offsetSeconds;
        EXPECT_TRUE(window.isNull());
        const bool warned = !asked.empty() && asked.front().kind == tapp::DialogRequest::Message;
        EXPECT_EQ(warned, !c.opens) << c.offsetSeconds;
        if (warned) {
            EXPECT_EQ(asked.front().text, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        }
    }
}

TEST_F(PgModule, AHandleOfAnotherSessionIsRefusedAndTheDatabaseStaysClosed)
{
    // A database belongs to a session, and this one is not the module's. It is declared before the
    // database that uses it and therefore outlives it.
    tdb::Session other;
    tdb::Database foreign(QStringLiteral("Foreign"), other);
    foreign.setConnectionSettings(m_plant->settings());
    foreign.open();
    try {
        rmmodule::DBSync(foreign.handle());
        FAIL() << "the foreign handle was adopted";
    } catch (const tdb::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Database handle owned by a different session"));
    }
    // The refusal must come before anything is taken over: Database1 is left neither adopted nor
    // opened on its own.
    EXPECT_EQ(DataModule_Library->Database1->state(), tdb::Database::State::NotConnected);
}

TEST_F(PgModule, TheErrorWindowTranslatesTheServersOwnText)
{
    rmmodule::DBSync(host->handle());
    addCompanies(*host);
    QString shown;
    // Set up before the error is raised, because handleException() does not return until the error
    // window closes. The timer fires in the window's own event loop, copies the text and presses
    // the button that closes it.
    QTimer::singleShot(0, [&] {
        shown = F_Erro->Memo1->toPlainText();
        F_Erro->SpeedButton1Click();
    });
    try {
        execute({QStringLiteral("INSERT INTO talvo_fis.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Dup')")});
        FAIL() << "the duplicate went in";
    } catch (const tdb::DatabaseError&) {
        // Called inside the handler, since std::current_exception() has something to return only
        // while the exception is being handled.
        tapp::Application::instance().handleException(nullptr, std::current_exception());
    }
    EXPECT_EQ(shown, QStringLiteral("Registro já cadastrado. Não é permitido gravar outro com a mesma chave."));
    // The window shows the translated sentence, while the server's original wording is kept beside
    // it for whoever has to look into the cause.
    EXPECT_TRUE(F_Erro->sMensagemTecnica.contains(QStringLiteral("duplicate key value"))) << F_Erro->sMensagemTecnica.toStdString();
}

TEST_F(PgModule, OnlineAccountingFailureRecordsAndClearsWithoutAWindowWhenNothingIsPending)
{
    rmmodule::DBSync(host->handle());
    // Nothing pending, so no row changes: statement triggers, which fire
    // without rows too, note each step the branch asks of the server.
    for (const char* ddl : {
             "CREATE TABLE talvo_fis.passos_teste (n serial, passo text)",
             "CREATE FUNCTION talvo_fis.anotar_passo() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "INSERT INTO talvo_fis.passos_teste (passo) VALUES (TG_OP || ' ' || TG_TABLE_NAME); RETURN NULL; END $$",
             "CREATE TRIGGER anotar_registro AFTER INSERT OR DELETE ON talvo_fis.inconsistencia_contabilizacao "
             "FOR EACH STATEMENT EXECUTE FUNCTION talvo_fis.anotar_passo()",
             "CREATE TRIGGER anotar_pendente AFTER DELETE ON talvo_fis.inconsistencia_pendente "
             "FOR EACH STATEMENT EXECUTE FUNCTION talvo_fis.anotar_passo()"}) {
        // Runs on the host's connection, which DBSync() has made the module's too.
        QSqlQuery q(host->connection());
        ASSERT_TRUE(q.exec(QString::fromUtf8(ddl))) << q.lastError().text().toStdString();
    }
    tapp::ScriptedDialogs scripted([](const tapp::DialogRequest&) { return tapp::mbOK; });
    // The CTB_ONLINE text selects the accounting branch. The error is made by hand, so no
    // statement has to fail on the server first.
    tapp::Application::instance().handleException(nullptr,
                                                  std::make_exception_ptr(tapp::Error(QStringLiteral("ORA-20001: CTB_ONLINE falhou"))));
    // No dialog was requested: with nothing pending, the branch finishes without telling the user.
    EXPECT_TRUE(tapp::Dialogs::instance().history().empty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM talvo_fis.INCONSISTENCIA_CONTABILIZACAO")), 0);
    QStringList passos;
    QSqlQuery q(host->connection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT passo FROM talvo_fis.passos_teste ORDER BY n")));
    while (q.next())
        passos << q.value(0).toString();
    // The serial column keeps the order in which the steps ran. First the pending rows are
    // recorded, then the pending table is cleared, then the record is emptied; each shows up
    // although no row was touched.
    EXPECT_EQ(passos, (QStringList{QStringLiteral("INSERT inconsistencia_contabilizacao"),
                                   QStringLiteral("DELETE inconsistencia_pendente"),
                                   QStringLiteral("DELETE inconsistencia_contabilizacao")}));
}

// ---------------------------------------------------------------------------
// The server goes away under the module: a cluster of the test's own, since
// the shared one serves other test programs at the same time.

// The module loaded with its own connection going to url, released again on
// every path out of the test.
class LoadedModule {
public:
    explicit LoadedModule(const QString& url)
    {
        // The environment is made ready before StartBlock(), as in PgModule, but there is no host
        // connection here: the module has to connect on its own through the URL.
        qputenv("RMREPORT_SETTINGS", QFile::encodeName(QDir(testmain::scratchDir()).filePath(QStringLiteral("none.ini"))));
        qunsetenv("RMREPORT_DB_FILE");
        qputenv("RMREPORT_DB_URL", url.toUtf8());
        rmmodule::StartBlock();
    }
    ~LoadedModule()
    {
        rmmodule::LibExit();
        qunsetenv("RMREPORT_DB_URL");
    }
    // Each object stands for one loading of the module; a copy would call LibExit() a second time.
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
};

// The order of declaration matters: cluster, plant, module. They are destroyed the other way
// round, so the module lets go of its connection before the plant and the cluster disappear, also
// when an assertion leaves the test early.
TEST(PgServerOutage, TheNextQueryFailsPlainlyAndTheModuleConnectsAgainOnceTheServerIsBack)
{
    PgCluster cluster;
    RM_REQUIRE_POSTGRES(cluster.start());
    PgPlant plant(cluster);
    LoadedModule module(plant.url(PgCluster::clerk()));
    tdb::Database* db = DataModule_Library->Database1;
    // Opens the module's own connection, with company 1 as the default; the rest of the test
    // depends on this connection being live when the server stops.
    EXPECT_EQ(EmpresaAtual(), 1);

    // The counterpart to the outage: a statement the server rejects is an error on a healthy
    // connection and must not be taken for a lost one, or the module would reconnect after every
    // faulty query.
    QSqlError ordinary;
    {
        QSqlQuery q(db->connection());
        EXPECT_FALSE(q.exec(QStringLiteral("SELECT no_such_column FROM dual")));
        ordinary = q.lastError();
    }
    EXPECT_FALSE(db->dialect().isConnectionLost(ordinary)) << ordinary.text().toStdString();

    // stop() and startAgain() return an empty text on success and otherwise the reason.
    ASSERT_EQ(cluster.stop(), QString());
    try {
        EmpresaAtual();
        FAIL() << "a query went through with the server down";
    } catch (const tdb::DatabaseError& e) {
        // The server's own word, which the error window's rules recognise.
        EXPECT_TRUE(tdb::PostgresDialect().isConnectionLost(QSqlError(QString(), e.message(), QSqlError::StatementError)))
            << e.message().toStdString();
    }
    EXPECT_EQ(db->state(), tdb::Database::State::OwnConnection) << "kept, to be made again with its session state";
    EXPECT_THROW(EmpresaAtual(), tdb::DatabaseError) << "no server to reconnect to";
    // From here on the case is different: no longer a lost connection to be restored, but a first
    // opening that fails, and it has to leave the database closed.
    db->close();
    EXPECT_THROW(EmpresaAtual(), tdb::DatabaseError) << "no server to connect to";
    EXPECT_EQ(db->state(), tdb::Database::State::NotConnected);

    ASSERT_EQ(cluster.startAgain(), QString());
    // Nobody calls open() here: the query itself makes the connection again, and the default
    // company is back with it.
    EXPECT_EQ(EmpresaAtual(), 1);
    EXPECT_EQ(db->state(), tdb::Database::State::OwnConnection);
}

// ---------------------------------------------------------------------------
// Two clerks saving the payment-term brackets at the same moment: each save
// replaces the whole table in one transaction (lock, delete all, insert its
// rows, commit), so the table must always hold one clerk's rows, never both.

// A Qt Sql connection of its own, prepared as the database layer prepares
// one; made, used and closed on one thread.
class ThreadConnection {
public:
    // Each instance has a dialect of its own as well, so the threads share neither the connection
    // nor the object that rewrites their statements.
    explicit ThreadConnection(const tdb::ConnectionSettings& s) : m_dialect(tdb::Dialect::create(s.backend))
    {
        // Qt keeps connections in one table by name, and adding a name twice replaces the earlier
        // one. The counter is atomic because several threads build connections at once.
        static std::atomic<int> counter{0};
        m_name = QStringLiteral("clerk-%1").arg(++counter);
        m_db = QSqlDatabase::addDatabase(m_dialect->driverName(), m_name);
        if (s.isPostgres()) {
            m_db.setHostName(s.host);
            m_db.setPort(s.port);
            m_db.setDatabaseName(s.database);
            m_db.setUserName(s.user);
        } else {
            m_db.setDatabaseName(s.file);
        }
        if (!m_db.open())
            throw std::runtime_error(m_db.lastError().text().toStdString());
        // Needs an open connection, as it sets up the session on it.
        m_dialect->prepareConnection(m_db, s);
    }
    ~ThreadConnection()
    {
        m_db.close();
        // The member must let go of the connection before its name is removed; Qt otherwise warns
        // that the connection is still in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    const tdb::Dialect& dialect() const { return *m_dialect; }
    void begin() { check(m_db.transaction(), m_db.lastError()); }
    void commit() { check(m_db.commit(), m_db.lastError()); }
    // Prepared like every statement of the module.
    void exec(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q(m_db);
        check(q.prepare(m_dialect->rewrite(sql)), q.lastError());
        for (const QVariant& b : binds)
            q.addBindValue(m_dialect->toDb(b));
        check(q.exec(), q.lastError());
    }
    // Sorted by description, which is the order bracketSet() builds, so the two lists can be
    // compared directly.
    QStringList descriptions()
    {
        QSqlQuery q(m_db);
        check(q.exec(m_dialect->rewrite(QStringLiteral("SELECT DESCRICAO FROM ") + kBrackets + QStringLiteral(" ORDER BY DESCRICAO"))),
              q.lastError());
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private:
    // Turns a failed step into an exception, which leaves the round at once; saveRounds() and
    // watch() catch it on their own threads.
    static void check(bool ok, const QSqlError& error)
    {
        if (!ok)
            throw std::runtime_error(error.text().toStdString());
    }

    std::unique_ptr<tdb::Dialect> m_dialect;
    QString m_name;
    QSqlDatabase m_db;
};

// Gives "A 1" to "A 5" for clerk A. The clerk's letter in each row shows who wrote it, so rows of
// two clerks in one table cannot be confused.
QStringList bracketSet(const QString& clerk)
{
    QStringList rows;
    for (int i = 1; i <= 5; ++i)
        rows << QStringLiteral("%1 %2").arg(clerk).arg(i);
    return rows;
}

// What the clerks and a watcher saw of the table after each commit.
class Sightings {
public:
    void see(const QStringList& table)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        ++m_seen;
        // Anything but one clerk's five rows counts as a mix: ten rows from both, but also an
        // empty or partly filled table, which would mean that a reader saw a save before its
        // commit.
        if (table != bracketSet(QStringLiteral("A")) && table != bracketSet(QStringLiteral("B"))) {
            // Only the first mix is kept in words, for the failure message; the others are just
            // counted.
            if (m_mixes++ == 0)
                m_firstMix = table.join(QStringLiteral(", "));
        }
    }
    void fail(const QString& error)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_errors << error;
    }
    // The getters take no lock. They may be called only after the threads have been joined, when
    // nobody writes any more.
    int seen() const { return m_seen; }
    int mixes() const { return m_mixes; }
    QString firstMix() const { return m_firstMix; }
    QStringList errors() const { return m_errors; }

private:
    std::mutex m_mutex;
    int m_seen = 0;
    int m_mixes = 0;
    QString m_firstMix;
    QStringList m_errors;
};

void saveRounds(const tdb::ConnectionSettings& settings, const QString& clerk, int rounds, bool lock, Sightings& sightings)
{
    // An exception that leaves a thread's function would end the whole program, so it is noted in
    // the sightings, where the test looks for errors at the end.
    try {
        ThreadConnection c(settings);
        const QStringList lockStatements = lock ? c.dialect().lockTableExclusive(kBrackets) : QStringList();
        const QStringList rows = bracketSet(clerk);
        for (int r = 0; r < rounds; ++r) {
            c.begin();
            // The lock comes before the delete and lasts until the commit. Without it on
            // PostgreSQL, the second clerk's delete waits for the first one's, then removes only
            // rows it could see when it began; the first clerk's new rows are not among them and
            // remain beside the second's.
            for (const QString& s : lockStatements)
                c.exec(s);
            c.exec(c.dialect().deleteFrom(kBrackets));
            // The brackets follow one another without overlap: 0 to 9, 10 to 19, and so on up to
            // 40 to 49.
            for (int i = 0; i < rows.size(); ++i)
                c.exec(QStringLiteral("INSERT INTO ") + kBrackets + QStringLiteral(" (DESCRICAO, VALOR_INICIAL, VALOR_FINAL) VALUES (?, ?, ?)"),
                       {rows[i], i * 10.0, i * 10.0 + 9});
            c.commit();
            // Read after the commit and outside the transaction, so the other clerk may have saved
            // in between; see() therefore accepts either clerk's set, not just this one's.
            sightings.see(c.descriptions());
            // A clerk never saves back to back: without a pause one writer
            // could starve the other out of SQLite's retry loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } catch (const std::exception& e) {
        sightings.fail(clerk + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

// Looks at the table while the saves are in progress, which the clerks' own readings after their
// commits could miss. It runs until done is set.
void watch(const tdb::ConnectionSettings& settings, const std::atomic<bool>& done, Sightings& sightings)
{
    try {
        ThreadConnection c(settings);
        while (!done) {
            sightings.see(c.descriptions());
            // Reading flat out would only hold back the writers.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } catch (const std::exception& e) {
        sightings.fail(QStringLiteral("watcher: ") + QString::fromUtf8(e.what()));
    }
}

// One way of running the same saves: the backend, whether the clerks lock the table, and whether
// mixed tables are then expected.
struct ConcurrentCase {
    const char* backend;
    bool lock;
    bool mixesExpected;
};

class ConcurrentBracketSaves : public ::testing::TestWithParam<ConcurrentCase> {
protected:
    void SetUp() override
    {
        if (QLatin1String(GetParam().backend) == QLatin1String("postgres")) {
            RM_REQUIRE_POSTGRES(PgCluster::shared().start());
            m_plant = std::make_unique<PgPlant>();
            // The threads log in as the clerk and not as the superuser, so the lock is also shown
            // to be within the clerk's rights.
            m_settings = m_plant->settings(PgCluster::clerk());
        } else {
            m_settings.file = QDir(testmain::scratchDir()).filePath(QStringLiteral("brackets.db"));
            m_settings.user = QStringLiteral("TESTE");
            plantdb::createSqlite(m_settings.file);
        }
    }

    std::unique_ptr<PgPlant> m_plant;
    tdb::ConnectionSettings m_settings;
};

TEST_P(ConcurrentBracketSaves, LeaveOneClerksRowsOnlyWhenTheTableIsLocked)
{
    const int rounds = 200;
    {
        // The table starts with a complete set, because the watcher may look before the first save
        // and would count an empty table as a mix. The block closes the connection before the
        // threads start.
        ThreadConnection first(m_settings);
        for (const QString& row : bracketSet(QStringLiteral("A")))
            first.exec(QStringLiteral("INSERT INTO ") + kBrackets + QStringLiteral(" (DESCRICAO) VALUES (?)"), {row});
    }
    Sightings sightings;
    std::atomic<bool> done{false};
    // std::thread copies its arguments, which is right for the settings; the flag and the
    // sightings must be the same objects for all threads and are therefore passed by reference.
    std::thread watcher(watch, m_settings, std::cref(done), std::ref(sightings));
    std::thread clerkA(saveRounds, m_settings, QStringLiteral("A"), rounds, GetParam().lock, std::ref(sightings));
    std::thread clerkB(saveRounds, m_settings, QStringLiteral("B"), rounds, GetParam().lock, std::ref(sightings));
    clerkA.join();
    clerkB.join();
    // Set only after both clerks have finished, so the watcher covers all the saves; it would
    // never end if it were joined before this.
    done = true;
    watcher.join();
    {
        ThreadConnection last(m_settings);
        sightings.see(last.descriptions());
    }

    EXPECT_EQ(sightings.errors(), QStringList());
    // Two clerks with 200 rounds each give 400 sightings, and the final look makes at least 401
    // even if the watcher saw nothing.
    EXPECT_GT(sightings.seen(), 2 * rounds);
    // The unlocked case has to fail in the expected way: it shows that the clerks really do
    // collide, so the zero mixes of the locked cases are owed to the lock.
    if (GetParam().mixesExpected)
        EXPECT_GT(sightings.mixes(), 0) << "without the lock the saves should have mixed";
    else
        EXPECT_EQ(sightings.mixes(), 0) << "first mixed table: " << sightings.firstMix().toStdString();
}

// Without the lock only PostgreSQL is run, as that is where mixes are expected.
INSTANTIATE_TEST_SUITE_P(Backends, ConcurrentBracketSaves,
                         ::testing::Values(ConcurrentCase{"postgres", true, false}, ConcurrentCase{"postgres", false, true},
                                           ConcurrentCase{"sqlite", true, false}),
                         [](const ::testing::TestParamInfo<ConcurrentCase>& info) {
                             // Gives names such as postgresLocked and postgresUnlocked; they must
                             // be unique and made of letters, digits or underscores to be valid
                             // test names.
                             return std::string(info.param.backend) + (info.param.lock ? "Locked" : "Unlocked");
                         });

} // namespace

// ---------------------------------------------------------------------------
// The same demo plant on both backends gives the same report data, value for
// value and to the cent, through the batch command (the code the window runs).

TEST(PgSameData, SummaryAndAnalyticalMatchTheEmbeddedDatabase)
{
    RM_REQUIRE_POSTGRES(PgCluster::shared().start());
    plantdb::DemoOptions demo;
    demo.companies = 2;
    demo.years = 0.25;
    // Both plants are generated from the same options object, so any difference in the reports
    // comes from the backends and not from the data.
    PgPlant plant(PgCluster::shared(), &demo);
    const QDir dir(testmain::scratchDir());
    const QString file = dir.filePath(QStringLiteral("mesmos-dados.db"));
    plantdb::createSqliteDemo(file, demo);

    const QStringList sqlite{QStringLiteral("--db"), file};
    const QStringList postgres{QStringLiteral("--server"), plant.url(PgCluster::clerk())};
    // The same period and the same company choice go to both runs.
    const QStringList options{QStringLiteral("--last-month"), QStringLiteral("--company"), QStringLiteral("0")};
    const QString rmbatch = QStringLiteral(RM_BINARY_DIR "/host/rmbatch");
    for (const QString& mode : {QStringLiteral("summary"), QStringLiteral("analytical")}) {
        // Mode and backend are both part of the output's name, so the four runs do not overwrite
        // one another's result.
        const QJsonObject a = testsupport::batchJson(rmbatch, sqlite, mode, options, dir.filePath(mode + QStringLiteral("-sqlite.json")));
        const QJsonObject b = testsupport::batchJson(rmbatch, postgres, mode, options, dir.filePath(mode + QStringLiteral("-postgres.json")));
        ASSERT_FALSE(a.isEmpty());
        // Each mode has its main rows under a name of its own. They are checked for being present
        // because two empty reports would also be equal.
        const QJsonArray main = a[mode == QLatin1String("summary") ? QStringLiteral("Q_Abate") : QStringLiteral("Q_Analitico")].toArray();
        EXPECT_GT(main.size(), 0) << "the demo has data in the last month";
        testsupport::expectSameData(a, b);
    }
}
