// The report statements keep plans that read through the indexes on a server
// plant that was never analysed: right after a bulk load the planner guesses
// dozens of rows per key on every table, and a correlated sub-select or a
// join into a view's sums may then read a whole table once per report line.
// The checks look at the shape of the server's plan (EXPLAIN), not at times;
// bench_reporting measures the times.
#include "main/TestMain.h"
#include "plantdb/PlantDb.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "reporting/DadosAnalitico.h"
#include "reporting/DadosGraficos.h"
#include "reporting/DadosSintetico.h"
#include "reporting/PrazoPagamento.h"
#include "support/PgCluster.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::PgCluster;
using testsupport::PgPlant;

namespace {

// A small demo plant on the server whose statistics are then taken away: no
// column statistics and no row counts, as a bulk load leaves it before
// anything analyses it. Made once for the program.
class PlantaSemEstatisticas : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!PgCluster::shared().start().isEmpty())
            return;
        plantdb::DemoOptions demo;
        demo.companies = 2;
        demo.years = 0.5;
        demo.today = QDate(2026, 12, 15);
        s_planta = std::make_unique<PgPlant>(PgCluster::shared(), &demo);
        tdb::Database db(QStringLiteral("Estatisticas"));
        db.setConnectionSettings(s_planta->settings());
        QSqlQuery q(db.connection());
        const char* const esquecer[] = {
            "DELETE FROM pg_statistic WHERE starelid IN (SELECT c.oid FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname LIKE 'talvo%')",
            "UPDATE pg_class SET relpages = 0, reltuples = -1, relallvisible = 0 "
            "WHERE relnamespace IN (SELECT oid FROM pg_namespace WHERE nspname LIKE 'talvo%')",
        };
        for (const char* sql : esquecer) {
            if (!q.exec(QString::fromLatin1(sql)))
                throw std::runtime_error(q.lastError().text().toStdString());
        }
    }
    void TearDown() override { s_planta.reset(); }

    static PgPlant* Planta() { return s_planta.get(); }

private:
    static inline std::unique_ptr<PgPlant> s_planta;
};

// The cluster is shared with the plant and must outlive it.
const auto* const g_planta = ((void)PgCluster::shared(), ::testing::AddGlobalTestEnvironment(new PlantaSemEstatisticas));

FiltrosRelatorio UmAno()
{
    FiltrosRelatorio f;
    f.CodigoEmpresa = 1;
    f.DataInicial = QDate(2026, 6, 16);
    f.DataFinal = QDate(2026, 12, 15);
    return f;
}

// A bound value as a literal of the statement, for EXPLAIN, which the server
// does not prepare.
QString Literal(const QVariant& valor)
{
    if (valor.isNull())
        return QStringLiteral("NULL");
    switch (valor.typeId()) {
    case QMetaType::QDateTime:
        return valor.toDateTime().toString(QStringLiteral("''yyyy-MM-dd HH:mm:ss''"));
    case QMetaType::QString:
        return QLatin1Char('\'') + valor.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    default:
        return valor.toString();
    }
}

// The plan the server makes for a query of the module, with the query's own
// values in place of its parameters.
QJsonObject Plano(tdb::Database& db, const tdb::Query& consulta)
{
    static const QRegularExpression parametro(QStringLiteral("(?<![:\\w]):([A-Za-z_]\\w*)"));
    QString sql = db.dialect().rewrite(consulta.sqlText());
    const QHash<QString, QVariant> valores = consulta.paramValues();
    QString texto;
    qsizetype desde = 0;
    for (auto it = parametro.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        texto += sql.mid(desde, m.capturedStart() - desde) + Literal(valores.value(m.captured(1).toUpper()));
        desde = m.capturedEnd();
    }
    texto += sql.mid(desde);
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("EXPLAIN (FORMAT JSON) ") + texto) || !q.next())
        throw std::runtime_error((q.lastError().text() + QStringLiteral(" in: ") + texto).toStdString());
    return QJsonDocument::fromJson(q.value(0).toString().toUtf8()).array().at(0).toObject()[QLatin1String("Plan")].toObject();
}

// Where a plan node sits: inside a sub-select run per row of its caller, or
// on the inner side of a nested loop (run again for each outer row).
struct Lugar {
    bool emSubPlano = false;
    bool internoDeLaco = false;
};

using Visita = std::function<void(const QJsonObject& no, const Lugar& lugar)>;

void Percorrer(const QJsonObject& no, Lugar lugar, const Visita& visita)
{
    if (no[QLatin1String("Parent Relationship")].toString() == QLatin1String("SubPlan"))
        lugar.emSubPlano = true;
    visita(no, lugar);
    const bool laco = no[QLatin1String("Node Type")].toString() == QLatin1String("Nested Loop");
    for (const QJsonValue& filho : no[QLatin1String("Plans")].toArray()) {
        Lugar l = lugar;
        if (laco && filho.toObject()[QLatin1String("Parent Relationship")].toString() == QLatin1String("Inner"))
            l.internoDeLaco = true;
        Percorrer(filho.toObject(), l, visita);
    }
}

bool Le(const QJsonObject& no, const QString& tabela)
{
    bool achou = false;
    Percorrer(no, {}, [&](const QJsonObject& n, const Lugar&) {
        achou = achou || n[QLatin1String("Relation Name")].toString() == tabela;
    });
    return achou;
}

#define REQUIRE_PLANT()                                                                              \
    do {                                                                                             \
        RM_REQUIRE_POSTGRES(PgCluster::shared().start());                                            \
        ASSERT_NE(PlantaSemEstatisticas::Planta(), nullptr);                                         \
    } while (false)

class PlanosSemEstatisticas : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_PLANT();
        database = std::make_unique<tdb::Database>(QStringLiteral("Data_Base"));
        database->setConnectionSettings(PlantaSemEstatisticas::Planta()->settings());
    }

    std::unique_ptr<tdb::Database> database;
};

// Otherwise every check below would pass on an analysed plant by luck.
TEST_F(PlanosSemEstatisticas, ThePlantHasNoStatistics)
{
    QSqlQuery q(database->connection());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT (SELECT count(*) FROM pg_stats WHERE schemaname LIKE 'talvo%'), "
                                      "(SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                      " WHERE n.nspname LIKE 'talvo%' AND c.relkind = 'r' AND c.reltuples >= 0), "
                                      "(SELECT count(*) FROM talvo_pec.acerto_forma_pagamento)")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0) << "column statistics";
    EXPECT_EQ(q.value(1).toInt(), 0) << "tables with a row count";
    EXPECT_GT(q.value(2).toInt(), 100) << "payment entries in the plant";
}

// The payment term of a line averages the payment entries of its order's
// settlements, each with its payable; the split's purchases take theirs from
// their invoice's payables. Read by a hash join, a set reads every payment
// entry or payable of the plant (of every year) for one report; looked up
// through the keys of the period's rows, only theirs. The summary and the
// charts, which read the same sets, each case on both.
TEST_F(PlanosSemEstatisticas, SummaryLooksThePaymentEntriesAndPayablesUpByTheirKeys)
{
    tdb::Query prazos;
    CarregarPrazoPagamento(prazos);
    DadosSintetico dados;
    dados.Executar(UmAno(), prazos);
    ASSERT_GT(dados.Q_Abate.rowCount(), 0);
    DadosGraficos graficos;
    graficos.Abrir(UmAno());
    ASSERT_GT(graficos.Q_AbateMensal.rowCount(), 0);

    struct Caso {
        const char* tabela;
        const char* indice;  // the index a look-up reads it through
    };
    const Caso casos[] = {
        {"acerto_forma_pagamento", "ix_acerto_forma_pagamento_acerto"},
        {"titulo_pagar", "titulo_pagar_pkey"},
    };
    for (tdb::Query* q : {&dados.Q_AbateEValores, &graficos.Q_AbateMensal}) {
        const QJsonObject plano = Plano(*database, *q);
        for (const Caso& caso : casos) {
            SCOPED_TRACE(q->objectName().toStdString() + " " + caso.tabela);
            int porIndice = 0;
            Percorrer(plano, {}, [&](const QJsonObject& no, const Lugar& lugar) {
                const bool daTabela = no[QLatin1String("Relation Name")].toString() == QLatin1String(caso.tabela);
                const bool doIndice = no[QLatin1String("Index Name")].toString() == QLatin1String(caso.indice);
                if (!daTabela && !doIndice)
                    return;
                const QString tipo = no[QLatin1String("Node Type")].toString();
                EXPECT_NE(tipo.toStdString(), "Seq Scan") << "read whole" << (lugar.emSubPlano ? " in a sub-select" : "");
                if (doIndice && tipo.contains(QLatin1String("Index Scan")))
                    ++porIndice;
            });
            EXPECT_GE(porIndice, 1) << "no look-up through " << caso.indice;
        }
    }
    prazos.close();
}

// The summary reads the period's lines once and joins sets it derives from
// them (per settlement, per order, per lot). Those have no statistics: a
// planner that loops over one of them for each row of another does work
// quadratic in the period. The same sets serve the charts and the
// drill-down's lines and groups, each a statement of its own; a condition
// around a statement that reaches its lines (the drill-down joins them to
// their lots and orders) must not turn a set's join back into a loop.
TEST_F(PlanosSemEstatisticas, SummaryNeverLoopsOverASetItDerived)
{
    tdb::Query prazos;
    CarregarPrazoPagamento(prazos);
    DadosSintetico dados;
    dados.Executar(UmAno(), prazos);
    ASSERT_GT(dados.Q_Abate.rowCount(), 0);
    DadosGraficos graficos;
    graficos.Abrir(UmAno());
    const tdb::Dialect& d = database->dialect();
    tdb::Query linhas;
    linhas.setObjectName(QStringLiteral("drill-down lines"));
    linhas.setSql(SqlLinhasAbateSintetico(d, OrigemTabelas(d).PeriodoAbate));
    DefinirParametrosSintetico(linhas, UmAno());
    tdb::Query grupos;
    grupos.setObjectName(QStringLiteral("drill-down groups"));
    grupos.setSql(SqlAbateAgrupadoSintetico(d, OrigemDivisaoPorPrazo().PeriodoAbate));
    DefinirParametrosSintetico(grupos, UmAno());

    const QStringList derivados{QStringLiteral("linhas"), QStringLiteral("acertos"), QStringLiteral("chaves_ordem"),
                                QStringLiteral("ordens"), QStringLiteral("qt")};
    for (tdb::Query* q : {&dados.Q_AbateEValores, &graficos.Q_AbateMensal, &linhas, &grupos}) {
        SCOPED_TRACE(q->objectName().toStdString());
        int lidos = 0;
        Percorrer(Plano(*database, *q), {}, [&](const QJsonObject& no, const Lugar& lugar) {
            const QString conjunto = no[QLatin1String("CTE Name")].toString().toLower();
            if (!derivados.contains(conjunto))
                return;
            ++lidos;
            EXPECT_FALSE(lugar.internoDeLaco || lugar.emSubPlano) << conjunto.toStdString() << " read again per outer row";
        });
        EXPECT_GE(lidos, 4) << "the lines and their sets are not read as sets";
    }
    prazos.close();
}

// The analytical report filters the view's lines by slaughter date. When the
// filter reaches the view's per-order sums, the sums cover the period's
// orders only, and once; when it stays outside, the plan joins the orders to
// the sums of the whole plant, and a nested loop recomputes those for every
// order of the period.
TEST_F(PlanosSemEstatisticas, AnalyticalSumsThePeriodsOrdersOnce)
{
    DadosAnalitico dados;
    dados.Executar(UmAno());
    ASSERT_GT(dados.Q_Analitico.rowCount(), 0);

    const QJsonObject plano = Plano(*database, dados.Q_Analitico);
    bool periodoNasSomas = false;
    Percorrer(plano, {}, [&](const QJsonObject& no, const Lugar& lugar) {
        const QString tipo = no[QLatin1String("Node Type")].toString();
        if (tipo == QLatin1String("WindowAgg") && Le(no, QStringLiteral("lote_abate_preco"))) {
            EXPECT_FALSE(lugar.internoDeLaco || lugar.emSubPlano) << "the view's sums run again per outer row";
        }
        if (no[QLatin1String("Alias")].toString() == QLatin1String("ocb")) {
            for (const char* condicao : {"Index Cond", "Recheck Cond", "Filter"})
                periodoNasSomas = periodoNasSomas || no[QLatin1String(condicao)].toString().contains(QLatin1String("data_abate"));
        }
    });
    EXPECT_TRUE(periodoNasSomas) << "the slaughter-date filter does not reach the orders the view sums";
}

// The analytical report sums what its lines need per order and per invoice
// item in one pass over the period's rows. A sub-select per line reads the
// settlements, payment entries and payables again for every line; a grouping
// on the inner side of a nested loop, which a server that guesses one outer
// row may choose, is recomputed for every outer row.
TEST_F(PlanosSemEstatisticas, AnalyticalReadsNoTablePerLine)
{
    DadosAnalitico dados;
    dados.Executar(UmAno());
    ASSERT_GT(dados.Q_Analitico.rowCount(), 0);

    const QJsonObject plano = Plano(*database, dados.Q_Analitico);
    int tabelas = 0;
    Percorrer(plano, {}, [&](const QJsonObject& no, const Lugar& lugar) {
        const QString tabela = no[QLatin1String("Relation Name")].toString();
        if (!tabela.isEmpty()) {
            ++tabelas;
            EXPECT_FALSE(lugar.emSubPlano) << tabela.toStdString() << " read by a sub-select per line";
        }
        if (no[QLatin1String("Node Type")].toString() == QLatin1String("Aggregate")) {
            EXPECT_FALSE(lugar.internoDeLaco || lugar.emSubPlano) << "a grouping computed again per outer row";
        }
    });
    EXPECT_GT(tabelas, 10);
}

} // namespace
