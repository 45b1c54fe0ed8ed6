// The embedded (SQLite) and the server (PostgreSQL) plant give the same
// answers: the package routines for every kind of argument, amounts that end
// in exactly half a cent, and the order of the payment-term brackets. One
// small plant, loaded identically into both, with fixed dates.
#include "main/TestMain.h"
#include "plantdb/PlantDb.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "reporting/PrazoPagamento.h"
#include "support/BackendJson.h"
#include "support/PgCluster.h"

#include <QDir>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

using testsupport::PgCluster;
using testsupport::PgPlant;

namespace {

// June 2025. Company 1 buys cattle by the arroba (gross = kg x price / 15),
// company 2 by the kilogram. Every carcass line below is priced.
//
// OC1 co.1, slaughter 06-10, planned form of 30 days (term 30)
//   LO1 BOI  M 20 heads 6699.5 kg x 270.15 = 1809869.925 / 15 = 120657.995
//   LO2 VACA M 10 heads 2500.5 kg x 250.10 =  625375.05  / 15 =  41691.67
//   A1 settles exactly the gross value, 162349.665: each line's share is its
//   own gross value, and BOI's ends in half a cent -> 120658.00
// OC2 co.2, slaughter 06-12, no payment terms (term 0)
//   LO3 BOI  M 1 head  100.5 kg x 12.33 = 1239.165 -> 1239.17
//   LO4 VACA M 2 heads 200.5 kg x 10.01 = 2007.005 -> 2007.01
//   A2 settles 3246.17, the sum, so the shares are two half-cent ties again
// N1 co.1, invoice of supplier 20, form of 30 days, received 06-11:
//   SEBO 10 units 1000.5 kg x 2.35 = 2351.175 -> 2351.18, freight 20
//
// Dividing first (1809869.925 / 15 computed as 6699.5 / 15 x 270.15, or a
// share as gross / sum x total) leaves a finite decimal just below each tie,
// and ROUND takes it down a cent.
//
// The brackets: "Sem início" has no start, which the grid lets through; it
// must sort last (as PostgreSQL sorts a null), whatever the backend.
const QStringList kPlanta = {
    "INSERT INTO talvo_fis.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'FRIGORIFICO UM LTDA'), (2, 'FRIGORIFICO DOIS SA')",
    "INSERT INTO talvo_pec.PARAM_ORDEM_COMPRA_GADO VALUES (1, '@'), (2, 'KG')",
    "INSERT INTO talvo_pec.GRUPO_ESPECIE VALUES (1, 'BOVINOS')",
    "INSERT INTO talvo_pec.GENERO VALUES (1, 'BOI'), (2, 'VACA')",
    "INSERT INTO talvo_pec.ESPECIE_GADO (ID_ESPECIE_GADO, DESCRICAO, SEXO, ID_GENERO, ID_GRUPO_ESPECIE) VALUES "
    "(1, 'BOI GORDO', 'M', 1, 1), (2, 'VACA GORDA', 'F', 2, 1)",
    "INSERT INTO talvo_pec.CLASSIFICACAO_PESAGEM (ID_CLASSIFICACAO_PESAGEM, ID_ESPECIE_GADO, DESCRICAO) VALUES (1, 1, 'BOI'), (2, 2, 'VACA')",
    "INSERT INTO talvo_mat.ESTADO VALUES ('SP', 'SAO PAULO')",
    "INSERT INTO talvo_fin.CIDADE (ID_CIDADE, CODIGO, DESCRICAO, UF) VALUES (100, 100, 'ARACATUBA', 'SP')",
    "INSERT INTO talvo_fin.CEP (CEP, CODIGO_CIDADE) VALUES ('01000000', 100)",
    "INSERT INTO talvo_mat.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CEP, CIDADE, UF, PECUARISTA) VALUES "
    "(10, 'PECUARISTA ALFA', '01000000', 'ARACATUBA', 'SP', 1), (20, 'FORNECEDOR MP UM', '01000000', 'ARACATUBA', 'SP', 0)",
    "INSERT INTO talvo_mat.FORMA_PAGAMENTO VALUES (1, 'A VISTA', 0), (2, '30 DIAS', 30)",
    "INSERT INTO talvo_pec.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, NUMERO_ORDEM, CODIGO_PECUARISTA, DATA, DATA_ABATE, "
    "PESO_MORTO, RASTREADO, ID_ASSESSOR, VALOR_COMISSAO_CABECA, KM_NEGOCIADO, VALOR_FRETE, ALIQUOTA_ICMS) VALUES "
    "(1, 1, 1, 10, '2025-06-02 00:00:00', '2025-06-10 00:00:00', 1, 0, NULL, 0, 0, 0, 0), "
    "(2, 2, 1, 10, '2025-06-05 00:00:00', '2025-06-12 00:00:00', 1, 0, NULL, 0, 0, 0, 0)",
    "INSERT INTO talvo_pec.FORMA_PAGAMENTO_ORDEM_COMPRA VALUES (1, 2, 100)",
    "INSERT INTO talvo_pec.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA, QUANTIDADE) VALUES "
    "(1, 1, 1, '2025-06-10 08:00:00', 30), (2, 2, 1, '2025-06-12 08:00:00', 3)",
    "INSERT INTO talvo_pec.LOTE_ABATE_PRECO (ID_LOTE_ABATE_PRECO, ID_LOTE_ABATE, ID_CLASSIFICACAO_PESAGEM, TIPO_PESO, QUANTIDADE, PESO, VALOR_UNITARIO) VALUES "
    "(1, 1, 1, 'M', 20, 6699.5, 270.15), (2, 1, 2, 'M', 10, 2500.5, 250.10), "
    "(3, 2, 1, 'M', 1, 100.5, 12.33), (4, 2, 2, 'M', 2, 200.5, 10.01)",
    "INSERT INTO talvo_pec.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, DATA, VALOR_BRUTO, VALOR_TOTAL, CANCELADO) VALUES "
    "(1, 1, 1, '2025-06-11 00:00:00', 162349.665, 162349.665, 0), (2, 2, 2, '2025-06-13 00:00:00', 3246.17, 3246.17, 0)",
    "INSERT INTO talvo_pec.ACERTO_LOTE VALUES (1, 1), (2, 2)",
    "INSERT INTO talvo_ven.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_PRODUTO) VALUES (1, '101', 'SEBO BOVINO', 'MP')",
    "INSERT INTO talvo_mat.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_NOTA_ENTRADA, DATA_EMISSAO, "
    "DATA_ENTRADA, CODIGO_FORMA_PAGAMENTO) VALUES (1, 1, 20, 5001, '2025-06-11 00:00:00', '2025-06-11 00:00:00', 2)",
    "INSERT INTO talvo_mat.NOTA_ENTRADA_ITEM (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, "
    "VALOR_UNITARIO, VALOR_TOTAL, VALOR_ICMS, VALOR_FRETE) VALUES (1, 1, 1, 10, 1000.5, 2.35, 2351.18, 0, 20)",
    "INSERT INTO talvo_pcp.RECEPCAO_MATERIA_PRIMA (SEQUENCIAL_RECEPCAO, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM, TIPO_RECEPCAO, "
    "DATA_RECEPCAO, QUANTIDADE, PESO) VALUES (1, 1, 1, 'R', '2025-06-11 10:00:00', 10, 1000.5)",
    "INSERT INTO talvo_pec.PARAM_REPORTING_MATERIAPRIMA (DESCRICAO, VALOR_INICIAL, VALOR_FINAL) VALUES "
    "('Até 60 Dias', 1, 60), ('Sem início', NULL, 90), ('À Vista', 0, 0)",
};

// The plant on both backends, built once for the program.
class Plantas : public ::testing::Environment {
public:
    void SetUp() override
    {
        s_sqlite = QDir(testmain::scratchDir()).filePath(QStringLiteral("paridade.db"));
        plantdb::createSqlite(s_sqlite);
        Carregar(Sqlite());
        if (PgCluster::shared().start().isEmpty()) {
            s_pg = std::make_unique<PgPlant>(PgCluster::shared());
            Carregar(s_pg->settings());
        }
    }
    void TearDown() override { s_pg.reset(); }

    static tdb::ConnectionSettings Sqlite()
    {
        tdb::ConnectionSettings s;
        s.backend = QStringLiteral("sqlite");
        s.file = s_sqlite;
        s.user = QStringLiteral("TESTE");
        return s;
    }
    static PgPlant* Pg() { return s_pg.get(); }
    static QString ArquivoSqlite() { return s_sqlite; }

private:
    static void Carregar(const tdb::ConnectionSettings& conexao)
    {
        tdb::Database db(QStringLiteral("Carga"));
        db.setConnectionSettings(conexao);
        QSqlDatabase c = db.connection();
        QSqlQuery q(c);
        for (const QString& sql : kPlanta) {
            if (!q.exec(sql))
                throw std::runtime_error((q.lastError().text() + QStringLiteral(" in: ") + sql).toStdString());
        }
        plantdb::analyze(c);
    }

    static inline QString s_sqlite;
    static inline std::unique_ptr<PgPlant> s_pg;
};

// The cluster is shared with the plant and must outlive it.
const auto* const g_plantas = ((void)PgCluster::shared(), ::testing::AddGlobalTestEnvironment(new Plantas));

#define REQUIRE_PG_PLANT()                                                                           \
    do {                                                                                             \
        RM_REQUIRE_POSTGRES(PgCluster::shared().start());                                            \
        ASSERT_NE(Plantas::Pg(), nullptr);                                                           \
    } while (false)

struct Backend {
    const char* nome;
    bool postgres;
};

const Backend kBackends[] = {{"sqlite", false}, {"postgres", true}};

// The connection "Data_Base" on one backend's plant, for one test.
class Conexao {
public:
    explicit Conexao(const Backend& b) : m_db(QStringLiteral("Data_Base"))
    {
        m_db.setConnectionSettings(b.postgres ? Plantas::Pg()->settings() : Plantas::Sqlite());
    }
    tdb::Database& db() { return m_db; }

private:
    tdb::Database m_db;
};

QVariant Valor(const QString& sql, const QVariant& argumento)
{
    tdb::Query q;
    q.setSql(sql);
    q.setParam(QStringLiteral("X"), argumento);
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

// ---- The package routines -------------------------------------------------------

TEST(Rotinas, AnswerEveryKindOfArgumentAlikeOnBothBackends)
{
    REQUIRE_PG_PLANT();
    const struct {
        const char* caso;
        const char* rotina;
        QVariant argumento;
        QVariant esperado;  // null: no row
    } casos[] = {
        {"settlement, whole", "talvo_pec.pkg_acerto.valor_total_acerto", 2, 3246.17},
        {"settlement, whole as a float", "talvo_pec.pkg_acerto.valor_total_acerto", 1.0, 162349.665},
        {"settlement, fractional", "talvo_pec.pkg_acerto.valor_total_acerto", 1.5, QVariant()},
        {"settlement, just above a key", "talvo_pec.pkg_acerto.valor_total_acerto", 2.000001, QVariant()},
        {"settlement, unknown", "talvo_pec.pkg_acerto.valor_total_acerto", 99, QVariant()},
        {"settlement, negative", "talvo_pec.pkg_acerto.valor_total_acerto", -1, QVariant()},
        {"settlement, beyond the key's range", "talvo_pec.pkg_acerto.valor_total_acerto", 2147483648.0, QVariant()},
        {"settlement, far beyond", "talvo_pec.pkg_acerto.valor_total_acerto", 1e15, QVariant()},
        {"settlement, far below", "talvo_pec.pkg_acerto.valor_total_acerto", -1e15, QVariant()},
        {"settlement, null", "talvo_pec.pkg_acerto.valor_total_acerto", QVariant(), QVariant()},
        {"unit, arroba", "talvo_pec.pkg_param_ordem_compra_gado.unidade_compra", 1, "@"},
        {"unit, kilogram as a float", "talvo_pec.pkg_param_ordem_compra_gado.unidade_compra", 2.0, "KG"},
        {"unit, fractional", "talvo_pec.pkg_param_ordem_compra_gado.unidade_compra", 1.5, QVariant()},
        {"unit, company without the parameter", "talvo_pec.pkg_param_ordem_compra_gado.unidade_compra", 3, QVariant()},
        {"unit, beyond the key's range", "talvo_pec.pkg_param_ordem_compra_gado.unidade_compra", 1e12, QVariant()},
        {"unit, null", "talvo_pec.pkg_param_ordem_compra_gado.unidade_compra", QVariant(), QVariant()},
    };
    for (const Backend& b : kBackends) {
        Conexao conexao(b);
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(b.nome) + ": " + c.caso);
            const QString sql = QStringLiteral("SELECT %1 FROM dual")
                                    .arg(conexao.db().dialect().function(QString::fromLatin1(c.rotina), {QStringLiteral(":X")}));
            const QVariant v = Valor(sql, c.argumento);
            if (c.esperado.isNull())
                EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
            else if (c.esperado.typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(v.toDouble(), c.esperado.toDouble());
            else
                EXPECT_EQ(v.toString(), c.esperado.toString());
        }
    }
}

// A routine that compared its key in another type than the key's own could
// not use the primary key, and read the whole table on every call (once per
// line of the summary). With sequential scans made prohibitive, the call must
// still find its row through the index.
TEST(Rotinas, ServerRoutinesReadTheirRowThroughThePrimaryKey)
{
    REQUIRE_PG_PLANT();
    const struct {
        const char* chamada;
        const char* tabela;
    } casos[] = {
        {"SELECT talvo_pec.pkg_acerto_valor_total_acerto(1)", "talvo_pec.acerto"},
        {"SELECT talvo_pec.pkg_acerto_valor_total_acerto(a.id_acerto) FROM talvo_pec.acerto_lote a WHERE a.id_lote_abate = 2",
         "talvo_pec.acerto"},
        {"SELECT talvo_pec.pkg_param_ordem_compra_gado_unidade_compra(2)", "talvo_pec.param_ordem_compra_gado"},
    };
    tdb::Database db(QStringLiteral("Planos"));
    db.setConnectionSettings(Plantas::Pg()->settings());
    QSqlDatabase c = db.connection();
    QSqlQuery q(c);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.chamada);
        ASSERT_TRUE(c.transaction());
        ASSERT_TRUE(q.exec(QStringLiteral("SET LOCAL enable_seqscan = off")));
        ASSERT_TRUE(q.exec(QString::fromLatin1(caso.chamada))) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.next());
        EXPECT_FALSE(q.value(0).isNull());
        // The transaction's own counters, visible before it ends.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT seq_scan, idx_scan FROM pg_stat_xact_user_tables WHERE relid = '%1'::regclass")
                               .arg(QLatin1String(caso.tabela))));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0) << "sequential scans of " << caso.tabela;
        EXPECT_GE(q.value(1).toInt(), 1) << "index scans of " << caso.tabela;
        q.finish();
        ASSERT_TRUE(c.rollback());
    }
}

// ---- Amounts to the cent, brackets in one order ------------------------------------

QStringList Conexoes(const Backend& b)
{
    if (b.postgres)
        return {QStringLiteral("--server"), Plantas::Pg()->url(PgCluster::clerk())};
    return {QStringLiteral("--db"), Plantas::ArquivoSqlite()};
}

QJsonObject Relatorio(const Backend& b, const QString& modo)
{
    const QStringList opcoes{QStringLiteral("--from"), QStringLiteral("01/06/2025"), QStringLiteral("--to"),
                             QStringLiteral("30/06/2025"), QStringLiteral("--company"), QStringLiteral("0")};
    const QString arquivo = QDir(testmain::scratchDir()).filePath(QStringLiteral("%1-%2.json").arg(modo, QLatin1String(b.nome)));
    return testsupport::batchJson(QStringLiteral(RM_BINARY_DIR "/host/rmbatch"), Conexoes(b), modo, opcoes, arquivo);
}

// The rows of `dataset` whose `chave` column holds `valor`.
QJsonArray Linhas(const QJsonObject& relatorio, const char* dataset, const char* chave, const QJsonValue& valor)
{
    QJsonArray linhas;
    for (const QJsonValue& v : relatorio[QLatin1String(dataset)].toArray()) {
        if (v.toObject()[QLatin1String(chave)] == valor)
            linhas.append(v);
    }
    return linhas;
}

double Numero(const QJsonValue& linha, const char* coluna)
{
    return linha.toObject()[QLatin1String(coluna)].toDouble();
}

TEST(Centavos, SummaryKeepsHalfCentTiesAndMatchesToTheCent)
{
    REQUIRE_PG_PLANT();
    const QJsonObject sqlite = Relatorio(kBackends[0], QStringLiteral("summary"));
    const QJsonObject postgres = Relatorio(kBackends[1], QStringLiteral("summary"));
    ASSERT_FALSE(sqlite.isEmpty());
    ASSERT_FALSE(postgres.isEmpty());
    testsupport::expectSameData(sqlite, postgres);
    for (const QJsonObject& r : {sqlite, postgres}) {
        // BOI: 120657.995 (co. 1) and 1239.165 (co. 2) are each rounded up
        // before they are added; VACA: 41691.67 and 2007.005.
        const QJsonArray boi = Linhas(r, "Q_Abate", "DESCRICAO_GENERO", QStringLiteral("BOI"));
        const QJsonArray vaca = Linhas(r, "Q_Abate", "DESCRICAO_GENERO", QStringLiteral("VACA"));
        ASSERT_EQ(boi.size(), 1);
        ASSERT_EQ(vaca.size(), 1);
        EXPECT_DOUBLE_EQ(Numero(boi[0], "VALOR_TOTAL"), 121897.17);
        EXPECT_DOUBLE_EQ(Numero(vaca[0], "VALOR_TOTAL"), 43698.68);
        // Term 30: OC1 (162349.67 with its ties) and the invoice; term 0: OC2.
        const QJsonArray prazos = r[QLatin1String("Q_ValorPorPrazo")].toArray();
        ASSERT_EQ(prazos.size(), 2);
        EXPECT_DOUBLE_EQ(Numero(prazos[0], "VALOR_ABATE"), 162349.67);
        EXPECT_DOUBLE_EQ(Numero(prazos[1], "VALOR_ABATE"), 3246.18);
        EXPECT_DOUBLE_EQ(Numero(prazos[0], "VALOR_TOTAL_ABATE"), 165595.85);
    }
}

TEST(Centavos, AnalyticalKeepsHalfCentTiesAndMatchesToTheCent)
{
    REQUIRE_PG_PLANT();
    const QJsonObject sqlite = Relatorio(kBackends[0], QStringLiteral("analytical"));
    const QJsonObject postgres = Relatorio(kBackends[1], QStringLiteral("analytical"));
    ASSERT_FALSE(sqlite.isEmpty());
    ASSERT_FALSE(postgres.isEmpty());
    testsupport::expectSameData(sqlite, postgres);
    for (const QJsonObject& r : {sqlite, postgres}) {
        const QJsonArray linhas = r[QLatin1String("Q_Analitico")].toArray();
        ASSERT_EQ(linhas.size(), 5);
        // Order: females (OC1, OC2 by date), males (OC1, OC2), the purchase.
        const struct {
            double bruto, compra;
        } esperado[] = {{41691.67, 41691.67}, {2007.01, 2007.01}, {120658.00, 120658.00}, {1239.17, 1239.17}, {2351.18, 0}};
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(Numero(linhas[i], "VALOR_COMPRA_BRUTO"), esperado[i].bruto);
            EXPECT_DOUBLE_EQ(Numero(linhas[i], "VALOR_COMPRA"), esperado[i].compra);
        }
        EXPECT_DOUBLE_EQ(Numero(linhas[0], "VALOR_COMPRA_BRUTO_TOTAL_SEXO"), 43698.68);
        EXPECT_DOUBLE_EQ(Numero(linhas[2], "VALOR_COMPRA_BRUTO_TOTAL_SEXO"), 121897.17);
        EXPECT_DOUBLE_EQ(Numero(linhas[0], "VALOR_COMPRA_BRUTO_TOTAL_GERAL"), 43698.68 + 121897.17 + 2351.18);
        // 120658.00 / (6699.5 / 15) and 2351.18 + 20 freight per arroba of 1000.5 kg.
        EXPECT_DOUBLE_EQ(Numero(linhas[2], "VALOR_ARROBA"), 270.15);
        EXPECT_NEAR(Numero(linhas[4], "VALOR_ARROBA"), (2351.18 + 20) * 15 / 1000.5, 1e-9);
    }
}

TEST(Centavos, ABracketWithoutAStartSortsLastOnBothBackends)
{
    REQUIRE_PG_PLANT();
    for (const Backend& b : kBackends) {
        SCOPED_TRACE(b.nome);
        Conexao conexao(b);
        tdb::Query q;
        CarregarPrazoPagamento(q);
        ASSERT_EQ(q.rowCount(), 3);
        QStringList ordem;
        for (q.first(); !q.eof(); q.next())
            ordem << q.fieldByName(QStringLiteral("DESCRICAO")).AsString();
        EXPECT_EQ(ordem, (QStringList{QStringLiteral("À Vista"), QStringLiteral("Até 60 Dias"), QStringLiteral("Sem início")}));
    }
    // The split numbers the brackets in that order on both: the one without
    // a start (read as day 0) is the highest and takes terms 30 and 0.
    const QJsonObject sqlite = Relatorio(kBackends[0], QStringLiteral("summary"));
    const QJsonObject postgres = Relatorio(kBackends[1], QStringLiteral("summary"));
    for (const QJsonObject& r : {sqlite, postgres}) {
        const QJsonArray resumo = r[QLatin1String("Q_ResumoPorPrazoPagamento")].toArray();
        ASSERT_EQ(resumo.size(), 3);
        EXPECT_EQ(resumo[2].toObject()[QLatin1String("DESCRICAO")].toString(), QStringLiteral("Sem início"));
        EXPECT_DOUBLE_EQ(Numero(resumo[2], "VALOR_ABATE"), 165595.85);
        EXPECT_DOUBLE_EQ(Numero(resumo[0], "VALOR_ABATE"), 0);
    }
    testsupport::expectSameData(sqlite, postgres);
}

} // namespace
