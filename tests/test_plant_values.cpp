// The plant's values reach every output as they are stored, on both backends.
// Date-times are wall-clock readings without a time zone: the process's TZ
// never changes which rows a period takes, how a date prints or what a
// workbook cell holds (the zones below include days whose local midnight does
// not exist: summer time starting at 00:00, Sao Paulo on 2018-11-04, Santiago
// on 2026-09-06). Every number of the analytical workbook is the number of
// the JSON of the same run, decimals included.
#include "main/TestMain.h"
#include "plantdb/PlantDb.h"
#include "platform/app/WallClock.h"
#include "platform/db/Database.h"
#include "platform/db/SqliteDialect.h"
#include "support/PgCluster.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

using testsupport::PgCluster;
using testsupport::PgPlant;

namespace {

// UTC must stay first. The tests that compare runs across zones keep the first zone's JSON as
// their reference, and their failure message names UTC as its origin.
const char* const kZonas[] = {"UTC", "America/Sao_Paulo", "America/Santiago"};

// Sets the process's TZ for a scope.
class ZonaDoProcesso {
public:
    // Changes the zone of the test process itself. Programs started through Rmbatch get theirs on
    // the command line instead, so this class matters only to tests that call tapp functions
    // directly.
    explicit ZonaDoProcesso(const char* zona)
    {
        const char* antes = std::getenv("TZ");
        m_tinha = antes != nullptr;
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid once the variable is overwritten.
        if (m_tinha)
            m_antes = antes;
        setenv("TZ", zona, 1);
        // The C library keeps the zone it last loaded. tzset makes it read TZ again, so the change
        // applies from here on.
        tzset();
    }
    // Puts back the exact former state. An unset TZ is removed again instead of being set to an
    // empty text, because an empty TZ selects UTC while an unset one selects the machine's own
    // zone.
    ~ZonaDoProcesso()
    {
        if (m_tinha)
            setenv("TZ", m_antes.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells "TZ was unset" apart from "TZ was set to an empty text"; m_antes is empty in both
    // cases.
    bool m_tinha = false;
    std::string m_antes;
};

// Each case makes a full round trip under each zone: fields to reading, reading to text, text back
// to an equal reading, then the ISO form, and last the conversion from a local QDateTime. A step
// that went through local time would shift or lose the skipped hour and fail at least one of these
// comparisons.
TEST(LeituraDeRelogio, EveryDayHasItsMidnightAndItsTextUnderEveryZone)
{
    // The first row is skipped in Sao Paulo, the next two in Santiago, where both 00:00:00 and
    // 00:30:15 fall in the missing hour. Under the other zones the same rows are ordinary times
    // and must give the same results.
    const struct {
        QDate dia;
        QTime hora;
        const char* texto;
    } casos[] = {
        {QDate(2018, 11, 4), QTime(0, 0), "2018-11-04 00:00:00"},
        {QDate(2026, 9, 6), QTime(0, 0), "2026-09-06 00:00:00"},
        {QDate(2026, 9, 6), QTime(0, 30, 15), "2026-09-06 00:30:15"},
        {QDate(2026, 4, 4), QTime(23, 30), "2026-04-04 23:30:00"},  // a local hour that occurs twice
    };
    for (const char* zona : kZonas) {
        ZonaDoProcesso z(zona);
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(zona) + " " + c.texto);
            const QDateTime leitura = tapp::wallClock(c.dia, c.hora);
            ASSERT_TRUE(leitura.isValid());
            EXPECT_EQ(leitura.date(), c.dia);
            EXPECT_EQ(leitura.time(), c.hora);
            EXPECT_EQ(tapp::wallClockText(leitura), QLatin1String(c.texto));
            EXPECT_EQ(tapp::parseWallClock(QLatin1String(c.texto)), leitura);
            // Index 10 is the blank between date and time: "2018-11-04 00:00:00" becomes
            // "2018-11-04T00:00:00". The ISO form must differ from the plain text in that one
            // character, with no zone suffix.
            QString iso = QLatin1String(c.texto);
            iso[10] = QLatin1Char('T');
            EXPECT_EQ(tapp::wallClockIso(leitura), iso);
            // A local reading keeps its fields, even where the clocks skip it.
            EXPECT_EQ(tapp::wallClock(QDateTime(c.dia, c.hora)), leitura);
        }
    }
    // Some of these have the right length and only the wrong content. "2018-11-04 2:00:000" is 19
    // characters long like a full reading, and "+018-11-04" is 10 long like a date whose year a
    // signed number parser would take. The others break the calendar (29 February 2018), the
    // ranges (hour 24, second 60) or the layout (no seconds, two blanks).
    for (const char* torto : {"04/11/2018", "2018-11-04T00:00:00", "2018-02-29", "2018-13-01", "0000-01-01",
                              "2018-11-04 24:00:00", "2018-11-04 23:60:00", "2018-11-04 23:59:60", "2018-1x-04",
                              "2018-11-04 2:00:000", "+018-11-04", "2018-11-04 00:00", "2018-11-04  00:00:00"})
        EXPECT_FALSE(tapp::parseWallClock(QLatin1String(torto)).isValid()) << torto;
    // The counterparts that must parse: 29 February in a leap year at the last second of the day,
    // and a date alone, which reads as that day's midnight.
    EXPECT_EQ(tapp::parseWallClock(QStringLiteral("2024-02-29 23:59:59")), tapp::wallClock(QDate(2024, 2, 29), QTime(23, 59, 59)));
    EXPECT_EQ(tapp::parseWallClock(QStringLiteral("2018-11-04")), tapp::wallClock(QDate(2018, 11, 4)));
    // An invalid reading prints as empty text, not as a made-up date.
    EXPECT_TRUE(tapp::wallClockText(QDateTime()).isEmpty());
}

// A small plant whose cattle were slaughtered and whose raw material was
// received at midnights some zones skip: order 1 on 2018-11-04 (Sao Paulo),
// order 2 and the reception on 2026-09-06 (Santiago).
const QStringList kPlantaMeiaNoite = {
    "INSERT INTO talvo_fis.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'FRIGORIFICO UM LTDA')",
    "INSERT INTO talvo_pec.PARAM_ORDEM_COMPRA_GADO VALUES (1, 'KG')",
    "INSERT INTO talvo_pec.GRUPO_ESPECIE VALUES (1, 'BOVINOS')",
    "INSERT INTO talvo_pec.GENERO VALUES (1, 'BOI')",
    "INSERT INTO talvo_pec.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO, SEXO, ID_GENERO, ID_GRUPO_ESPECIE) VALUES (1, 'BOI GORDO', 'M', 1, 1)",
    "INSERT INTO talvo_pec.CLASSIFICACAO_PESAGEM (ID_CLASSIFICACAO_PESAGEM, ID_ESPECIE_GADO, DESCRICAO) VALUES (1, 1, 'BOI')",
    "INSERT INTO talvo_mat.ESTADO VALUES ('SP', 'SAO PAULO')",
    "INSERT INTO talvo_fin.CIDADE (ID_CIDADE, CODIGO, DESCRICAO, UF) VALUES (100, 100, 'ARACATUBA', 'SP')",
    "INSERT INTO talvo_fin.CEP (CEP, CODIGO_CIDADE) VALUES ('01000000', 100)",
    "INSERT INTO talvo_mat.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CEP, CIDADE, UF, PECUARISTA) VALUES "
    "(10, 'PECUARISTA ALFA', '01000000', 'ARACATUBA', 'SP', 1), (20, 'FORNECEDOR MP UM', '01000000', 'ARACATUBA', 'SP', 0)",
    "INSERT INTO talvo_mat.FORMA_PAGAMENTO VALUES (1, 'A VISTA', 0)",
    "INSERT INTO talvo_pec.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, NUMERO_ORDEM, CODIGO_PECUARISTA, DATA, DATA_ABATE, "
    "PESO_MORTO) VALUES (1, 1, 1, 10, '2018-11-01 00:00:00', '2018-11-04 00:00:00', 1), "
    "(2, 1, 2, 10, '2026-09-01 00:00:00', '2026-09-06 00:00:00', 1)",
    "INSERT INTO talvo_pec.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, QUANTIDADE) VALUES "
    "(1, 1, 1, '2018-11-04 00:00:00', 2), (2, 2, 1, '2026-09-06 00:00:00', 3)",
    "INSERT INTO talvo_pec.LOTE_ABATE_PRECO (ID_LOTE_ABATE_PRECO, ID_LOTE_ABATE, ID_CLASSIFICACAO_PESAGEM, TIPO_PESO, QUANTIDADE, PESO, VALOR_UNITARIO) VALUES "
    "(1, 1, 1, 'M', 2, 500.5, 10), (2, 2, 1, 'M', 3, 750.25, 12)",
    "INSERT INTO talvo_pec.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, DATA, VALOR_BRUTO, VALOR_TOTAL, CANCELADO) VALUES "
    "(1, 1, 1, '2018-11-04 00:00:00', 5005, 5005, 0), (2, 2, 1, '2026-09-06 00:00:00', 9003, 9003, 0)",
    "INSERT INTO talvo_pec.ACERTO_LOTE VALUES (1, 1), (2, 2)",
    "INSERT INTO talvo_ven.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_PRODUTO) VALUES (1, '101', 'SEBO BOVINO', 'MP')",
    "INSERT INTO talvo_mat.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_NOTA_ENTRADA, DATA_EMISSAO, "
    "DATA_ENTRADA, CODIGO_FORMA_PAGAMENTO) VALUES (1, 1, 20, 5001, '2026-09-06 00:00:00', '2026-09-06 00:00:00', 1)",
    "INSERT INTO talvo_mat.NOTA_ENTRADA_ITEM (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, "
    "VALOR_UNITARIO, VALOR_TOTAL, VALOR_ICMS, VALOR_FRETE) VALUES (1, 1, 1, 10, 1000.5, 2.35, 2351.18, 0, 20)",
    "INSERT INTO talvo_pcp.RECEPCAO_MATERIA_PRIMA (SEQUENCIAL_RECEPCAO, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM, TIPO_RECEPCAO, "
    "DATA_RECEPCAO, QUANTIDADE, PESO) VALUES (1, 1, 1, 'R', '2026-09-06 00:00:00', 10, 1000.5)",
};

// Three more raw-material products, one received of each on 2026-09-10: the
// plant's codes are strings of up to 20 digits.
const QStringList kProdutos = {
    "INSERT INTO talvo_ven.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_PRODUTO) VALUES "
    "(2, '905529713451892', 'SEBO QUINZE', 'MP'), (3, '12345678901234567890', 'OSSO VINTE', 'MP'), "
    "(4, '12345678901234567891', 'OSSO VIZINHO', 'MP')",
    "INSERT INTO talvo_mat.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_NOTA_ENTRADA, DATA_EMISSAO, "
    "DATA_ENTRADA, CODIGO_FORMA_PAGAMENTO) VALUES (2, 1, 20, 5002, '2026-09-10 00:00:00', '2026-09-10 00:00:00', 1)",
    "INSERT INTO talvo_mat.NOTA_ENTRADA_ITEM (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, "
    "VALOR_UNITARIO, VALOR_TOTAL, VALOR_ICMS, VALOR_FRETE) VALUES (2, 1, 2, 1, 100, 1, 100, 0, 0), (2, 2, 3, 1, 200, 1, 200, 0, 0), "
    "(2, 3, 4, 1, 300, 1, 300, 0, 0)",
    "INSERT INTO talvo_pcp.RECEPCAO_MATERIA_PRIMA (SEQUENCIAL_RECEPCAO, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM, TIPO_RECEPCAO, "
    "DATA_RECEPCAO, QUANTIDADE, PESO) VALUES (2, 2, 1, 'R', '2026-09-10 10:00:00', 1, 100), (3, 2, 2, 'R', '2026-09-10 10:00:00', 1, 200), "
    "(4, 2, 3, 'R', '2026-09-10 10:00:00', 1, 300)",
};

// Both backends build their demo plant from these same options, and the fixed "today" keeps the
// data independent of the day the tests run. Any change here must leave analytical and summary
// rows in the week from 2026-09-06, and analytical rows for company 1 in November 2026, because
// the tests below demand them.
plantdb::DemoOptions OpcoesDemo()
{
    plantdb::DemoOptions demo;
    demo.companies = 2;
    demo.years = 0.35;
    demo.scale = 0.5;
    demo.today = QDate(2026, 12, 15);
    return demo;
}

// Runs the statements one by one in list order, so rows that others refer to must come first in
// the lists. The same texts run on SQLite and PostgreSQL and must be valid in both. The first
// failure throws with the database's message and the statement that caused it.
void Carregar(const tdb::ConnectionSettings& conexao, const QStringList& linhas)
{
    tdb::Database db(QStringLiteral("Carga"));
    db.setConnectionSettings(conexao);
    QSqlDatabase c = db.connection();
    // The query and the connection handle are declared after the Database, so they are destroyed
    // before it.
    QSqlQuery q(c);
    for (const QString& sql : linhas) {
        if (!q.exec(sql))
            throw std::runtime_error((q.lastError().text() + QStringLiteral(" in: ") + sql).toStdString());
    }
}

// The two plants on both backends, built once for the program.
class Plantas : public ::testing::Environment {
public:
    // The SQLite plants are built on every run. The PostgreSQL ones exist only if the cluster
    // starts, and otherwise their pointers stay null, which TemServidor reports.
    void SetUp() override
    {
        const QDir pasta(testmain::scratchDir());
        s_demoSqlite = pasta.filePath(QStringLiteral("demo.db"));
        plantdb::createSqliteDemo(s_demoSqlite, OpcoesDemo());
        s_meiaNoiteSqlite = pasta.filePath(QStringLiteral("meianoite.db"));
        plantdb::createSqlite(s_meiaNoiteSqlite);
        tdb::ConnectionSettings s;
        s.backend = QStringLiteral("sqlite");
        s.file = s_meiaNoiteSqlite;
        Carregar(s, kPlantaMeiaNoite + kProdutos);
        // start() answers with a text that is empty on success, so isEmpty() here means the server
        // is up.
        if (PgCluster::shared().start().isEmpty()) {
            const plantdb::DemoOptions demo = OpcoesDemo();
            s_demoPg = std::make_unique<PgPlant>(PgCluster::shared(), &demo);
            // Made without demo options, this plant gets its rows from the same two lists as the
            // SQLite file, so a test can expect identical results on both backends.
            s_meiaNoitePg = std::make_unique<PgPlant>(PgCluster::shared());
            Carregar(s_meiaNoitePg->settings(), kPlantaMeiaNoite + kProdutos);
        }
    }
    // Drops the plants at the end of the test run instead of leaving them to the destruction of
    // statics at program exit.
    void TearDown() override
    {
        s_demoPg.reset();
        s_meiaNoitePg.reset();
    }

    // Gives the rmbatch options that select the demo plant, to be followed by the options of the
    // test. With postgres true it dereferences s_demoPg, so REQUIRE_BACKEND has to come first in
    // the test.
    static QStringList Demo(bool postgres)
    {
        if (postgres)
            return {QStringLiteral("--server"), s_demoPg->url(PgCluster::clerk())};
        return {QStringLiteral("--db"), s_demoSqlite};
    }
    // The same choice for the small midnight plant, under the same precondition for PostgreSQL.
    static QStringList MeiaNoite(bool postgres)
    {
        if (postgres)
            return {QStringLiteral("--server"), s_meiaNoitePg->url(PgCluster::clerk())};
        return {QStringLiteral("--db"), s_meiaNoiteSqlite};
    }
    static bool TemServidor() { return s_demoPg != nullptr; }

private:
    // Static because the tests reach the plants through static functions and hold no pointer to
    // the environment object. All four are filled by SetUp, so they must not be used while tests
    // are still being registered.
    static inline QString s_demoSqlite;
    static inline QString s_meiaNoiteSqlite;
    static inline std::unique_ptr<PgPlant> s_demoPg;
    static inline std::unique_ptr<PgPlant> s_meiaNoitePg;
};

// The cluster is shared with the plants and must outlive them.
const auto* const g_plantas = ((void)PgCluster::shared(), ::testing::AddGlobalTestEnvironment(new Plantas));

// The name goes into traces and into output file names, which keeps the files of one backend from
// overwriting those of the other.
struct Backend {
    const char* nome;
    bool postgres;
};

// SQLite comes first, so its checks have already run when a test reaches REQUIRE_BACKEND for
// PostgreSQL and may end there.
const Backend kBackends[] = {{"sqlite", false}, {"postgres", true}};

// Has to be a macro: a failing ASSERT_TRUE returns from the function it is written in, and that
// must be the test itself. For SQLite it does nothing.
#define REQUIRE_BACKEND(b)                                                                           \
    do {                                                                                             \
        if ((b).postgres) {                                                                          \
            RM_REQUIRE_POSTGRES(PgCluster::shared().start());                                        \
            ASSERT_TRUE(Plantas::TemServidor());                                                     \
        }                                                                                            \
    } while (false)

// rmbatch under a TZ of its own.
testsupport::ProgramRun Rmbatch(const char* zona, const QStringList& argumentos)
{
    // env sets TZ for the child alone and then becomes rmbatch, so the exit code and the outputs
    // are those of rmbatch. The test process keeps its own zone, and runs under different zones
    // cannot affect each other.
    return testsupport::runProgram(QStringLiteral("/usr/bin/env"),
                                   QStringList{QStringLiteral("TZ=") + QLatin1String(zona),
                                               QStringLiteral(RM_BINARY_DIR "/host/rmbatch")}
                                       + argumentos,
                                   300000);
}

// All tests share this directory, so a file name must be unique to its test or be rewritten before
// it is read.
QString Arquivo(const QString& nome)
{
    return QDir(testmain::scratchDir()).filePath(nome);
}

// A file that cannot be opened reads as empty bytes. These parse to an empty JSON object, so a
// missing output shows up as a failed row count or a difference from the reference.
QByteArray Ler(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The Santiago week of the issue: its first day has no local midnight there.
TEST(Periodo, TakesTheSameRowsAndWritesTheSameJsonUnderEveryZone)
{
    // One reference is kept per backend and mode, and the zones are compared with it byte by byte.
    // The two backends are not compared with each other here.
    for (const Backend& b : kBackends) {
        SCOPED_TRACE(b.nome);
        REQUIRE_BACKEND(b);
        for (const char* modo : {"summary", "analytical"}) {
            SCOPED_TRACE(modo);
            QByteArray referencia;
            for (const char* zona : kZonas) {
                SCOPED_TRACE(zona);
                // The slash in a zone name would be read as a directory, so "America/Sao_Paulo"
                // becomes "America_Sao_Paulo" in the file name.
                const QString json = Arquivo(QStringLiteral("%1-%2-%3.json").arg(QLatin1String(b.nome), QLatin1String(modo),
                                                                                  QString::fromLatin1(zona).replace('/', '_')));
                // The program takes its period as day/month/year: this is 6 to 12 September 2026,
                // not June to December.
                const auto run = Rmbatch(zona, Plantas::Demo(b.postgres)
                                                   + QStringList{"--mode", modo, "--company", "0", "--from", "06/09/2026",
                                                                 "--to", "12/09/2026", "--json", json});
                ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
                const QByteArray bytes = Ler(json);
                // The first zone's output becomes the reference, and it must hold at least one
                // row. Without that demand, reports that were equally empty under each zone would
                // pass.
                if (referencia.isEmpty()) {
                    referencia = bytes;
                    const QJsonObject dados = QJsonDocument::fromJson(bytes).object();
                    // The two modes put their rows in different blocks of the JSON, so the row
                    // count has to look in the one that belongs to the mode.
                    const char* bloco = QLatin1String(modo) == QLatin1String("summary") ? "Q_Abate" : "Q_Analitico";
                    EXPECT_GT(dados[QLatin1String(bloco)].toArray().size(), 0);
                } else {
                    // Comparing inside EXPECT_TRUE makes a failure print just the message and not
                    // both whole files.
                    EXPECT_TRUE(bytes == referencia) << "the JSON differs from the one written under UTC";
                }
            }
        }
    }
}

// The rows of the analytical report whose DATA is `data`.
int LinhasDatadas(const QJsonObject& relatorio, const QString& data)
{
    int n = 0;
    // The whole text must match, time included, so a reading shifted by an hour is not counted. A
    // report without the block yields an empty array and a count of 0.
    for (const QJsonValue& v : relatorio[QLatin1String("Q_Analitico")].toArray())
        n += v.toObject()[QLatin1String("DATA")] == QJsonValue(data) ? 1 : 0;
    return n;
}

// The DATA cells of the workbook's first sheet, as openpyxl reads them.
QString CelulasDeData(const QString& xlsx)
{
    // Prints one line per data row: "True" and the ISO text for a real date cell, "False" and the
    // raw value for anything else, so a date stored as text is noticed. Row 1 holds the titles. If
    // none of them is DATA, index() raises and the exit code is no longer 0.
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "col = [str(c.value).upper() for c in ws[1]].index('DATA') + 1\n"
        "for r in range(2, ws.max_row + 1):\n"
        "    c = ws.cell(row=r, column=col)\n"
        "    print(c.is_date, c.value.isoformat() if c.is_date else repr(c.value))\n");
    const auto run = testsupport::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, xlsx}, 60000);
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void. The text is returned even after a failure, and the caller's comparison then fails too.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QString::fromUtf8(run.out);
}

QString TextoDoPdf(const QString& pdf)
{
    // The last argument "-" sends the text to standard output, where run.out picks it up; -layout
    // keeps the columns of the page in place.
    const auto run = testsupport::runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, 60000);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QString::fromUtf8(run.out);
}

// The period covers all six dated rows of the small plant: order 1 on 2018-11-04, order 2 and one
// reception on 2026-09-06, and three receptions on 2026-09-10 at 10:00. Each expected count below
// follows from these, so a new row in kPlantaMeiaNoite or kProdutos changes them.
TEST(MeiaNoiteInexistente, PrintsWholeInJsonPdfAndWorkbookUnderEveryZone)
{
    for (const Backend& b : kBackends) {
        SCOPED_TRACE(b.nome);
        REQUIRE_BACKEND(b);
        QByteArray referencia;
        for (const char* zona : kZonas) {
            SCOPED_TRACE(zona);
            const QString base = QStringLiteral("meianoite-%1-%2").arg(QLatin1String(b.nome), QString::fromLatin1(zona).replace('/', '_'));
            const QString json = Arquivo(base + QStringLiteral(".json"));
            const QString pdf = Arquivo(base + QStringLiteral(".pdf"));
            const QString xlsx = Arquivo(base + QStringLiteral(".xlsx"));
            const auto run = Rmbatch(zona, Plantas::MeiaNoite(b.postgres)
                                               + QStringList{"--mode", "analytical", "--company", "0", "--from", "01/11/2018",
                                                             "--to", "30/09/2026", "--json", json, "--pdf", pdf, "--xlsx", xlsx});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

            const QByteArray bytes = Ler(json);
            const QJsonObject dados = QJsonDocument::fromJson(bytes).object();
            // Exactly one row, from order 1. A reading moved to 01:00 or to the day before would
            // make this 0.
            EXPECT_EQ(LinhasDatadas(dados, QStringLiteral("2018-11-04T00:00:00")), 1);
            // Two rows: cattle order 2 and the raw-material reception, one from each source of the
            // report.
            EXPECT_EQ(LinhasDatadas(dados, QStringLiteral("2026-09-06T00:00:00")), 2);
            if (referencia.isEmpty())
                referencia = bytes;
            else
                EXPECT_TRUE(bytes == referencia) << "the JSON differs from the one written under UTC";

            const QString texto = TextoDoPdf(pdf);
            EXPECT_TRUE(texto.contains(QStringLiteral("04/11/2018"))) << texto.toStdString();
            // An exact count works because neither end of the period, 01/11/2018 or 30/09/2026, is
            // one of the dates looked for. With such a bound, a heading that prints the period
            // could add to the count.
            EXPECT_EQ(texto.count(QStringLiteral("06/09/2026")), 2) << texto.toStdString();

            // Fixes the order of the rows as well as their values, oldest first, and requires each
            // cell to be a true date cell.
            EXPECT_EQ(CelulasDeData(xlsx), QStringLiteral("True 2018-11-04T00:00:00\n"
                                                          "True 2026-09-06T00:00:00\n"
                                                          "True 2026-09-06T00:00:00\n"
                                                          "True 2026-09-10T10:00:00\n"
                                                          "True 2026-09-10T10:00:00\n"
                                                          "True 2026-09-10T10:00:00\n"));
        }
    }
}

// Compares the workbook's first sheet with the JSON's analytical rows, cell by
// cell; prints the numeric cells that differ and a last line "differ N of M".
const char* const kComparaPlanilha = R"PY(
import json, sys, openpyxl
rows = json.load(open(sys.argv[2]))['Q_Analitico']
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
assert ws.max_row - 1 == len(rows), (ws.max_row - 1, len(rows))
# The title cells carry the report's captions, so each numeric field of the
# JSON is looked for among the workbook's columns: it must equal one of them
# in every row.
columns = [[ws.cell(row=r + 2, column=c + 1).value for r in range(len(rows))] for c in range(ws.max_column)]
assert ws.max_column == len(rows[0]), (ws.max_column, len(rows[0]))
def same(got, want):
    if isinstance(want, bool) or not isinstance(want, (int, float)):
        return True
    return isinstance(got, (int, float)) and not isinstance(got, bool) and abs(got - want) <= 1e-12 * max(1.0, abs(want))
differ = numeric = 0
for key in rows[0].keys():
    want = [row[key] for row in rows]
    cells = sum(1 for w in want if isinstance(w, (int, float)) and not isinstance(w, bool))
    if cells == 0:
        continue
    numeric += cells
    if not any(all(same(g, w) for g, w in zip(col, want)) for col in columns):
        differ += cells
        print('%s: no column of the workbook holds its values' % key)
print('differ %d of %d' % (differ, numeric))
)PY";

// The JSON and the workbook come from a single run, so any difference arises in writing them and
// not in the data. The comparison allows a relative difference of 1e-12, about 0.0000000024 on
// 2351.18, so a value rounded to two decimals is caught if it had more.
TEST(PlanilhaAnalitica, EveryNumericCellEqualsTheJsonOfTheSameRun)
{
    for (const Backend& b : kBackends) {
        SCOPED_TRACE(b.nome);
        REQUIRE_BACKEND(b);
        const QString json = Arquivo(QStringLiteral("analitico-%1.json").arg(QLatin1String(b.nome)));
        const QString xlsx = Arquivo(QStringLiteral("analitico-%1.xlsx").arg(QLatin1String(b.nome)));
        const auto run = Rmbatch("UTC", Plantas::Demo(b.postgres)
                                            + QStringList{"--mode", "analytical", "--company", "1", "--from", "01/11/2026",
                                                          "--to", "30/11/2026", "--json", json, "--xlsx", xlsx});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const auto compara = testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                                     {QStringLiteral("-c"), QLatin1String(kComparaPlanilha), xlsx, json}, 120000);
        // The script's own assertions on the number of rows and columns end Python with a non-zero
        // code, so a workbook of the wrong shape stops here with the counts in the error text.
        ASSERT_EQ(compara.exitCode, 0) << compara.err.toStdString();
        const QString saida = QString::fromUtf8(compara.out);
        // The total must start with 1 to 9: "differ 0 of 480" passes, while "differ 0 of 0" fails,
        // since it would mean that no number was compared. The multiline option lets ^ match at
        // the last line even when other lines come before it.
        EXPECT_TRUE(saida.contains(QRegularExpression(QStringLiteral("^differ 0 of [1-9][0-9]*\\n$"), QRegularExpression::MultilineOption)))
            << saida.toStdString();
    }
}

// ---- Typed columns of the embedded plant ---------------------------------------

// A plant's own connection with plain Qt Sql (no check on opening).
class ConexaoCrua {
public:
    // Qt keeps connections by name, and adding a name again replaces the earlier connection. The
    // counter gives each object its own: "crua-1", "crua-2" and so on.
    explicit ConexaoCrua(const QString& arquivo) : m_nome(QStringLiteral("crua-%1").arg(++s_conexoes))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nome);
        db.setDatabaseName(arquivo);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        tdb::SqliteDialect::prepare(db, arquivo);
    }
    // Qt expects no query or handle of a connection to be in use when it is removed. Queries made
    // from db() must therefore be destroyed first, as happens when they are declared after this
    // object.
    ~ConexaoCrua() { QSqlDatabase::removeDatabase(m_nome); }
    // The false argument keeps Qt from opening the connection anew if it is closed; the
    // constructor has already opened it.
    QSqlDatabase db() const { return QSqlDatabase::database(m_nome, false); }
    // The error text, empty when the statement ran.
    QString exec(const QString& sql) const
    {
        QSqlQuery q(db());
        return q.exec(sql) ? QString() : q.lastError().databaseText();
    }

private:
    QString m_nome;
    static inline int s_conexoes = 0;
};

// Gives a test its own SQLite plant, which it can alter or damage without touching the ones shared
// through Plantas. The name must differ from test to test.
QString NovaPlanta(const QString& nome, const QStringList& linhas)
{
    const QString arquivo = Arquivo(nome);
    plantdb::createSqlite(arquivo);
    tdb::ConnectionSettings s;
    s.backend = QStringLiteral("sqlite");
    s.file = arquivo;
    Carregar(s, linhas);
    return arquivo;
}

// Rebuilds a table as plants made before its columns were typed declared it:
// the same columns and keys, without STRICT and without the date checks.
void Afrouxar(const ConexaoCrua& c, const QString& schema, const QString& tabela)
{
    QSqlQuery q(c.db());
    // SQLite stores the text of each CREATE TABLE. Starting from it keeps the columns and keys in
    // step with the current schema, with no second copy of the declaration to maintain here.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE name = '%2'").arg(schema, tabela)));
    ASSERT_TRUE(q.next());
    QString sql = q.value(0).toString();
    // Ends the SELECT before the table is altered, since SQLite refuses some schema changes while
    // a statement is still reading.
    q.finish();
    sql.remove(QRegularExpression(QStringLiteral("\\s*STRICT\\s*$")));
    // The check passes a text only if datetime() gives it back unchanged: '2026-09-31 00:00:00'
    // comes back as '2026-10-01 00:00:00' and is refused, while NULL passes because NULL IS NULL
    // is true. The \1 requires the same column name in both places, so other checks stay in the
    // declaration.
    sql.remove(QRegularExpression(QStringLiteral(" CHECK \\((\\w+) IS datetime\\(\\1, '\\+0 seconds'\\)\\)")));
    ASSERT_FALSE(sql.contains(QLatin1String("STRICT"))) << sql.toStdString();
    sql.replace(QStringLiteral("CREATE TABLE ") + tabela, QStringLiteral("CREATE TABLE %1.%2").arg(schema, tabela));
    // Other tables keep referring to the table by its name.
    for (const QString& passo : {QStringLiteral("PRAGMA foreign_keys = OFF"), QStringLiteral("PRAGMA legacy_alter_table = ON"),
                                 QStringLiteral("ALTER TABLE %1.%2 RENAME TO %2_TIPADA").arg(schema, tabela), sql,
                                 QStringLiteral("INSERT INTO %1.%2 SELECT * FROM %1.%2_TIPADA").arg(schema, tabela),
                                 QStringLiteral("DROP TABLE %1.%2_TIPADA").arg(schema, tabela)})
        ASSERT_EQ(c.exec(passo), QString()) << passo.toStdString();
}

// The cases run in order on one plant, and an accepted statement keeps its effect for those after
// it. Refused ones leave the table as it was.
TEST(ColunasTipadas, ANewPlantRefusesTextInNumberAndDateColumns)
{
    const QString arquivo = NovaPlanta(QStringLiteral("tipada.db"), kPlantaMeiaNoite);
    const ConexaoCrua c(arquivo);
    const struct {
        const char* sql;
        bool aceito;
    } casos[] = {
        {"UPDATE talvo_mat.NOTA_ENTRADA_ITEM SET PESO = '1.234,5'", false},
        {"UPDATE talvo_mat.NOTA_ENTRADA_ITEM SET QUANTIDADE = 'dez'", false},
        {"UPDATE talvo_mat.NOTA_ENTRADA_ITEM SET SEQUENCIAL_PRODUTO = 1.5", false},
        {"INSERT INTO talvo_pec.PARAM_REPORTING_MATERIAPRIMA VALUES ('Faixa', '1,5', 10)", false},
        {"UPDATE talvo_pec.LOTE_ABATE SET DATA = '06/09/2026'", false},
        {"UPDATE talvo_pec.LOTE_ABATE SET DATA = '2026-09-31 00:00:00'", false},  // no such day
        {"UPDATE talvo_pec.LOTE_ABATE SET DATA = '2026-09-06 24:00:00'", false},
        {"UPDATE talvo_pec.LOTE_ABATE SET DATA = '2026-09-06'", false},
        {"UPDATE talvo_pec.LOTE_ABATE SET DATA = 46270", false},
        {"UPDATE talvo_pec.ORDEM_COMPRA_GADO SET DATA_ABATE = 'amanhã'", false},
        // What the plant's programs write goes in as ever.
        {"UPDATE talvo_mat.NOTA_ENTRADA_ITEM SET PESO = 1234.5", true},
        {"UPDATE talvo_mat.NOTA_ENTRADA_ITEM SET PESO = '1234.5'", true},  // a number in text form is stored as the number
        {"INSERT INTO talvo_pec.PARAM_REPORTING_MATERIAPRIMA VALUES ('Faixa', 1, 10)", true},
        {"UPDATE talvo_pec.LOTE_ABATE SET DATA = '2026-09-06 00:00:00'", true},
        {"UPDATE talvo_pec.ORDEM_COMPRA_GADO SET DATA_ABATE = NULL WHERE ID_ORDEM_COMPRA_GADO = 1", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sql);
        const QString erro = c.exec(QLatin1String(caso.sql));
        EXPECT_EQ(erro.isEmpty(), caso.aceito) << erro.toStdString();
    }
    QSqlQuery q(c.db());
    // The last accepted write to PESO was the text '1234.5', so "real" here shows that the column
    // converted it to a number. This plant has a single item row, so one result is enough.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT typeof(PESO) FROM talvo_mat.NOTA_ENTRADA_ITEM")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("real"));
}

testsupport::ProgramRun Rmhost(const QStringList& argumentos)
{
    return testsupport::runProgram(QStringLiteral(RM_BINARY_DIR "/host/rmhost"), argumentos, 120000);
}

// Goes through the life of an older plant: loosened, accepted while its cells are right, then
// refused once two cells are wrong. Each ConexaoCrua sits in its own block so that it is closed
// before rmbatch or rmhost opens the file.
TEST(ColunasTipadas, APlantMadeBeforeOpensUntilACellIsWrongThenTheRunAndTheCheckNameIt)
{
    const QString arquivo = NovaPlanta(QStringLiteral("antiga.db"), kPlantaMeiaNoite);
    {
        const ConexaoCrua c(arquivo);
        Afrouxar(c, QStringLiteral("talvo_mat"), QStringLiteral("NOTA_ENTRADA_ITEM"));
        Afrouxar(c, QStringLiteral("talvo_pec"), QStringLiteral("LOTE_ABATE"));
    }
    // No mode is given here, so the clean run uses the program's default; the loop further down
    // appends each mode explicitly.
    const QStringList resumo{"--db", arquivo, "--company", "0", "--from", "01/11/2018", "--to", "30/09/2026",
                             "--json", Arquivo(QStringLiteral("antiga.json"))};

    // Clean, it opens and reports as ever.
    auto run = Rmbatch("UTC", resumo);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    auto check = Rmhost({QStringLiteral("--check-plant"), arquivo});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(check.out), QStringLiteral("no wrong-typed cell in %1\n").arg(arquivo));

    // Another tool writes text where numbers and dates belong.
    {
        const ConexaoCrua c(arquivo);
        // Both updates succeed only because Afrouxar removed the typing; the test above shows a
        // new plant refusing these same two values.
        ASSERT_EQ(c.exec(QStringLiteral("UPDATE talvo_mat.NOTA_ENTRADA_ITEM SET PESO = '1.234,5'")), QString());
        ASSERT_EQ(c.exec(QStringLiteral("UPDATE talvo_pec.LOTE_ABATE SET DATA = '06/09/2026' WHERE ID_LOTE_ABATE = 2")), QString());
    }
    // The expected form is schema, table and column, the row number, the primary key with its
    // values and the offending text. A key of two columns is listed whole.
    const QString peso = QStringLiteral("talvo_mat.NOTA_ENTRADA_ITEM.PESO, row 1 (SEQUENCIAL_NOTA_ENTRADA=1, SEQUENCIAL_ITEM=1): '1.234,5'");
    const QString data = QStringLiteral("talvo_pec.LOTE_ABATE.DATA, row 2 (ID_LOTE_ABATE=2): '06/09/2026'");
    for (const char* modo : {"summary", "analytical"}) {
        SCOPED_TRACE(modo);
        // Both cells must appear in the error of a single run, so the program may not stop at the
        // first wrong one. The summary is refused as well as the analytical report.
        run = Rmbatch("UTC", resumo + QStringList{"--mode", modo});
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.exitCode, 3);  // not "no data": the plant is refused
        const QString erro = QString::fromUtf8(run.err);
        EXPECT_TRUE(erro.contains(peso)) << erro.toStdString();
        EXPECT_TRUE(erro.contains(data)) << erro.toStdString();
    }
    check = Rmhost({QStringLiteral("--check-plant"), arquivo});
    EXPECT_EQ(check.exitCode, 1) << check.err.toStdString();
    // The whole output is compared: one line per cell, the talvo_mat one before the talvo_pec one,
    // then the total. The exit code is 1 when wrong cells are found and 0 when there are none.
    EXPECT_EQ(QString::fromUtf8(check.out), QStringLiteral("%1\n%2\n2 wrong-typed cell(s) in %3\n").arg(peso, data, arquivo))
        << check.out.toStdString();

    // No test creates this file. A plant that cannot be checked gives 2, which keeps it apart from
    // one that was checked and found wrong.
    check = Rmhost({QStringLiteral("--check-plant"), Arquivo(QStringLiteral("nenhuma.db"))});
    EXPECT_EQ(check.exitCode, 2);
}

// Another tool may name a table or a column with a double quote in it.
TEST(ColunasTipadas, ATableWhoseNameHoldsAQuoteIsCheckedLikeAnyOther)
{
    const QString arquivo = NovaPlanta(QStringLiteral("aspas.db"), kPlantaMeiaNoite);
    {
        const ConexaoCrua c(arquivo);
        // SQL writes a quote inside a quoted name as two, so the table is called OBS "VELHAS" and
        // the column PESO "KG". The table is not STRICT, which lets it take the wrong values
        // further down.
        ASSERT_EQ(c.exec(QStringLiteral("CREATE TABLE talvo_pec.\"OBS \"\"VELHAS\"\"\"(ID INTEGER PRIMARY KEY, DATA TEXT, "
                                        "\"PESO \"\"KG\"\"\" REAL)")), QString());
        // A row with right values comes first: the extra table and its odd names must not be a
        // reason to refuse the plant.
        ASSERT_EQ(c.exec(QStringLiteral("INSERT INTO talvo_pec.\"OBS \"\"VELHAS\"\"\" VALUES (1, '2026-09-06 00:00:00', 2.5)")), QString());
    }
    const QStringList resumo{"--db", arquivo, "--company", "0", "--from", "01/11/2018", "--to", "30/09/2026",
                             "--json", Arquivo(QStringLiteral("aspas.json"))};
    auto run = Rmbatch("UTC", resumo);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    auto check = Rmhost({QStringLiteral("--check-plant"), arquivo});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();

    {
        const ConexaoCrua c(arquivo);
        // SQLite keeps 'pouco' as text in the REAL column because it cannot be read as a number.
        // 'ontem' suits the declared type TEXT, so the check has to find it wrong as a date.
        ASSERT_EQ(c.exec(QStringLiteral("INSERT INTO talvo_pec.\"OBS \"\"VELHAS\"\"\" VALUES (2, 'ontem', 'pouco')")), QString());
    }
    // The messages show the names with plain single quotes marks, not doubled as in SQL, and in
    // the order of the table's columns.
    const QString data = QStringLiteral("talvo_pec.OBS \"VELHAS\".DATA, row 2 (ID=2): 'ontem'");
    const QString peso = QStringLiteral("talvo_pec.OBS \"VELHAS\".PESO \"KG\", row 2 (ID=2): 'pouco'");
    run = Rmbatch("UTC", resumo);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(data)) << run.err.toStdString();
    check = Rmhost({QStringLiteral("--check-plant"), arquivo});
    EXPECT_EQ(check.exitCode, 1) << check.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(check.out), QStringLiteral("%1\n%2\n2 wrong-typed cell(s) in %3\n").arg(data, peso, arquivo))
        << check.out.toStdString();
}

// ---- Product codes of up to 20 digits ---------------------------------------------

TEST(CodigoProduto, TakesEveryCodeThePlantHoldsAndFindsItsProductOnBothBackends)
{
    // The period is September 2026, in which the plant receives four products, one each. "0"
    // therefore lists all four, and "00101" finds code '101' because leading zeros do not count.
    // Codes of 20 digits exceed a signed 64-bit integer, and near 12345678901234567890
    // neighbouring doubles lie 2048 apart, so the last two digits survive only if the code is not
    // passed through either type.
    const struct {
        const char* opcao;
        const char* produtos;  // the purchases' descriptions, "" for a refused option
    } casos[] = {
        {"0", "OSSO VINTE,OSSO VIZINHO,SEBO BOVINO,SEBO QUINZE"},
        {"905529713451892", "SEBO QUINZE"},
        {"12345678901234567890", "OSSO VINTE"},
        {"12345678901234567891", "OSSO VIZINHO"},  // one apart: no double holds them apart
        {"00101", "SEBO BOVINO"},
        {"99999999999999999999", "-"},  // a code no product has: no purchase
        {"123456789012345678901", ""},  // 21 digits: more than the column holds
        {"-1", ""},
        {"1.5", ""},
        {"1e5", ""},
    };
    for (const Backend& b : kBackends) {
        SCOPED_TRACE(b.nome);
        REQUIRE_BACKEND(b);
        for (const auto& c : casos) {
            SCOPED_TRACE(c.opcao);
            const QString json = Arquivo(QStringLiteral("produto-%1.json").arg(QLatin1String(b.nome)));
            // All cases of a backend write to the same file. Removing it first means that a run
            // which writes nothing cannot be judged by the result of the case before.
            QFile::remove(json);
            const auto run = Rmbatch("UTC", Plantas::MeiaNoite(b.postgres)
                                                + QStringList{"--mode", "analytical", "--company", "0", "--from", "01/09/2026",
                                                              "--to", "30/09/2026", "--product", c.opcao, "--json", json});
            // A refused option must end with code 1 and be named in the error text; there is no
            // report to read, so the loop moves on.
            if (*c.produtos == '\0') {
                EXPECT_EQ(run.exitCode, 1);
                EXPECT_TRUE(run.err.contains("--product")) << run.err.toStdString();
                continue;
            }
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            QStringList compras;
            for (const QJsonValue& v : QJsonDocument::fromJson(Ler(json)).object()[QLatin1String("Q_Analitico")].toArray()) {
                // Only the purchase rows count. Cattle order 2 is dated in the same month and
                // would otherwise put a further description in the list.
                if (v.toObject()[QLatin1String("TIPO")] == QJsonValue(QStringLiteral("C")))
                    compras << v.toObject()[QLatin1String("DESCRICAO_PRODUTO")].toString();
            }
            // Sorting makes the result independent of the report's row order, so the lists in
            // casos must be written in alphabetical order.
            compras.sort();
            EXPECT_EQ(compras.isEmpty() ? QStringLiteral("-") : compras.join(QLatin1Char(',')), QLatin1String(c.produtos));
        }
    }
}

} // namespace
