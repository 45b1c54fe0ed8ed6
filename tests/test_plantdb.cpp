// The plant database: the SQLite files and what they hold, the cross-schema
// views and their figures, the seeded error rules, and the demo data set.
#include "main/QtPrinters.h"
#include "main/TestMain.h"
#include "plantdb/PlantDb.h"
#include "plantdb/SqlScript.h"
#include "plantdb/ViewCatalog.h"
#include "platform/db/ConnectionSettings.h"
#include "platform/db/SqliteDialect.h"
#include "support/PgCluster.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The date every demo below ends on, so results do not depend on the day the
// tests run.
const QDate kToday(2026, 3, 31);

// Puts a fixed name into the shared scratch directory. The same name gives the same path on each
// call, so a test that writes needs a name of its own.
QString scratchFile(const QString& name)
{
    return testmain::scratchDir() + QLatin1Char('/') + name;
}

// A plain Qt Sql connection to a plant database, prepared the way the
// database layer prepares its own: on SQLite the schemas attached, temp views
// created and schema.view names mapped onto them; on PostgreSQL orafce on the
// search_path.
class PlantConnection {
public:
    explicit PlantConnection(const QString& sqliteFile) : m_dialect(tdb::Dialect::create(QStringLiteral("sqlite")))
    {
        open(QStringLiteral("QSQLITE"), [&](QSqlDatabase& db) { db.setDatabaseName(sqliteFile); });
        tdb::ConnectionSettings settings;
        settings.file = sqliteFile;
        m_dialect->prepareConnection(m_db, settings);
        // Scratch files: waiting for the disk on every statement only slows the tests.
        const QStringList files = plantdb::schemaNames() << QStringLiteral("main");
        // SQLite keeps the synchronous setting separately for each attached database, so main and
        // the seven schemas are each switched off by name.
        for (const QString& schema : files)
            exec(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(schema));
    }
    // The server variant passes on host, port, user and database name and sets no password. The
    // dialect created here has to match the driver, "postgres" with QPSQL, because every statement
    // run through this class is rewritten by it.
    explicit PlantConnection(const tdb::ConnectionSettings& server) : m_dialect(tdb::Dialect::create(QStringLiteral("postgres")))
    {
        open(QStringLiteral("QPSQL"), [&](QSqlDatabase& db) {
            db.setHostName(server.host);
            db.setPort(server.port);
            db.setUserName(server.user);
            db.setDatabaseName(server.database);
        });
        m_dialect->prepareConnection(m_db, server);
    }
    // The order matters to Qt: removeDatabase() expects that no QSqlDatabase handle for the name
    // is alive any more. Assigning an empty handle to m_db drops the one held here; without it Qt
    // warns that the connection is still in use.
    ~PlantConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    // Queries made straight on this handle skip the dialect's rewrite step. Such a caller must
    // spell names the way the driver itself understands them, as slaughterRow() does with its
    // temp. prefix.
    QSqlDatabase& db() { return m_db; }
    bool isPostgres() const { return m_db.driverName() == QLatin1String("QPSQL"); }

    // Runs sql with positional values; the error text is empty on success.
    // Without values it is a plain exec: PostgreSQL prepares no DDL or SET.
    QString tryExec(const QString& sql, const QVariantList& values = {})
    {
        // Both branches rewrite the statement first, so callers can use schema.view names on
        // either backend. A failure to prepare comes back as text in the same way as a failure to
        // execute, which lets the error rule tests feed in either kind.
        QSqlQuery q(m_db);
        if (values.isEmpty())
            return q.exec(m_dialect->rewrite(sql)) ? QString() : q.lastError().text();
        if (!q.prepare(m_dialect->rewrite(sql)))
            return q.lastError().text();
        // Qt counts positional placeholders from 0, so values[0] fills the first question mark. A
        // null QString in the list is bound as SQL NULL, which the bracket description test relies
        // on.
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        return q.exec() ? QString() : q.lastError().text();
    }
    // For statements that must succeed. Turns the error text of tryExec() into an exception that
    // also carries the statement as the caller wrote it, before rewriting, so a failing setup step
    // stops the test and can be found from its message.
    void exec(const QString& sql, const QVariantList& values = {})
    {
        const QString error = tryExec(sql, values);
        if (!error.isEmpty())
            throw std::runtime_error((error + QStringLiteral(" in ") + sql).toStdString());
    }
    // All rows, each as a list of values.
    QList<QVariantList> rows(const QString& sql, const QVariantList& values = {})
    {
        // Unlike tryExec(), this prepares the statement even when there are no values, so DDL and
        // SET belong in exec() on PostgreSQL. It throws on failure, and a result without rows is
        // simply an empty list.
        QSqlQuery q(m_db);
        // Each row is copied into the returned list and the cursor moves forward only, so the
        // driver need not keep rows for scrolling back.
        q.setForwardOnly(true);
        if (!q.prepare(m_dialect->rewrite(sql)))
            throw std::runtime_error((q.lastError().text() + QStringLiteral(" in ") + sql).toStdString());
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec())
            throw std::runtime_error((q.lastError().text() + QStringLiteral(" in ") + sql).toStdString());
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < q.record().count(); ++c)
                row << q.value(c);
            out << row;
        }
        return out;
    }
    // Gives the first column of the first row. No row at all yields an invalid QVariant and a NULL
    // value yields a null one; isNull() is true for both, and toInt() turns both into 0. The whole
    // result is fetched first, so large queries should limit themselves.
    QVariant scalar(const QString& sql, const QVariantList& values = {})
    {
        const QList<QVariantList> all = rows(sql, values);
        return all.isEmpty() ? QVariant() : all.first().value(0);
    }
    // Builds the column list and the bound values from the same map. QVariantMap is sorted by key
    // and keys() and values() follow that same order, so each value meets its column however the
    // caller wrote the pairs: {UF, CEP} becomes "(CEP, UF) VALUES (?, ?)" with the CEP value bound
    // first.
    void insert(const QString& table, const QVariantMap& values)
    {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(table, values.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
             values.values());
    }

private:
    // Shared by both constructors: registers a connection, lets the caller's function fill in file
    // or server, then opens it. The settings have to be in place before open(), which is why they
    // arrive as a callable and are not applied afterwards.
    template <class Configure>
    void open(const QString& driver, Configure configure)
    {
        // Qt looks connections up by name, and adding a name a second time replaces the earlier
        // connection. The counter keeps names distinct, which matters where a test holds a
        // PostgreSQL and an SQLite connection side by side.
        m_name = QStringLiteral("plantdb-test-%1").arg(++s_count);
        m_db = QSqlDatabase::addDatabase(driver, m_name);
        configure(m_db);
        if (!m_db.open())
            throw std::runtime_error(m_db.lastError().text().toStdString());
    }

    // Counts up for the life of the process and is never reset, so the name of a closed connection
    // is not used again.
    static inline int s_count = 0;
    QString m_name;
    QSqlDatabase m_db;
    // Chosen by the constructor to match the driver; it rewrites each statement that goes through
    // tryExec() or rows().
    std::unique_ptr<tdb::Dialect> m_dialect;
};

// The demo with the default options, ending on kToday; built once for the
// tests that only read it.
class DefaultDemo : public ::testing::Test {
protected:
    // googletest calls this once before the first test of the suite, so the demo is generated a
    // single time. The tests share the resulting file and must therefore leave its contents as
    // they are.
    static void SetUpTestSuite()
    {
        plantdb::DemoOptions options;
        options.today = kToday;
        s_file = scratchFile(QStringLiteral("default-demo.db"));
        plantdb::createSqliteDemo(s_file, options);
    }
    // Each test opens a connection of its own on the shared file, so session state such as temp
    // views does not pass from one test to the next.
    void SetUp() override { m_plant = std::make_unique<PlantConnection>(s_file); }

    PlantConnection& plant() { return *m_plant; }

    // Static because it is filled by the static suite setup, before any fixture object exists.
    static inline QString s_file;
    std::unique_ptr<PlantConnection> m_plant;
};

// A plant database without demo rows, for tests that write their own.
class EmptyPlant : public ::testing::Test {
protected:
    // Creates a new numbered file for each test, so rows written by one test are never seen by
    // another. Derived fixtures have to run this before they use plant(), which dereferences the
    // connection made here.
    void SetUp() override
    {
        const QString file = scratchFile(QStringLiteral("empty-%1.db").arg(++s_count));
        plantdb::createSqlite(file);
        m_plant = std::make_unique<PlantConnection>(file);
    }
    PlantConnection& plant() { return *m_plant; }

    // Derived fixtures such as SmallPlant share this one counter, so their files cannot collide
    // with those of plain EmptyPlant tests.
    static inline int s_count = 0;
    std::unique_ptr<PlantConnection> m_plant;
};

// ---------------------------------------------------------------------------
// Files and objects

TEST(PlantDbFiles, SchemaFilesSitBesideTheMainFileNamedAfterItsStem)
{
    // A ".db" ending is taken off before the schema name is added and then put back at the end.
    // The next case shows that another ending stays: "plant.sqlite" becomes
    // "plant.sqlite.talvo.db".
    EXPECT_EQ(plantdb::schemaFile(QStringLiteral("/data/plant.db"), QStringLiteral("talvo_pec")),
              QStringLiteral("/data/plant.talvo_pec.db"));
    EXPECT_EQ(plantdb::schemaFile(QStringLiteral("/data/plant.sqlite"), QStringLiteral("talvo")),
              QStringLiteral("/data/plant.sqlite.talvo.db"));
    // Compares order as well as content, since two QStringLists are equal only when they match
    // position by position.
    EXPECT_EQ(plantdb::schemaNames(),
              QStringList({"talvo", "talvo_fis", "talvo_pec", "talvo_mat", "talvo_fin", "talvo_ven", "talvo_pcp"}));
}

// Creates the same plant twice with a row written in between. The row has to be gone afterwards,
// which shows that the schema files are replaced too and not only the main file.
TEST(PlantDbFiles, CreateReplacesEveryFileOfTheStem)
{
    const QString file = scratchFile(QStringLiteral("replaced.db"));
    plantdb::createSqlite(file);
    {
        // The inner scope closes this connection before the files are created again, so no open
        // handle points at a file being replaced.
        PlantConnection plant(file);
        plant.exec(QStringLiteral("INSERT INTO talvo.talvo_config (nome, valor) VALUES ('X', '1')"));
    }
    plantdb::createSqlite(file);

    for (const QString& schema : plantdb::schemaNames())
        EXPECT_TRUE(QFileInfo::exists(plantdb::schemaFile(file, schema))) << schema.toStdString();
    PlantConnection plant(file);
    EXPECT_EQ(plant.scalar(QStringLiteral("SELECT COUNT(*) FROM talvo.talvo_config")).toInt(), 0);
    // Statements selecting from dual expect exactly one row, as in Oracle. The value and the row
    // count are checked separately because scalar() looks at the first row only.
    EXPECT_EQ(plant.scalar(QStringLiteral("SELECT DUMMY FROM dual")).toString(), QStringLiteral("X"));
    EXPECT_EQ(plant.scalar(QStringLiteral("SELECT COUNT(*) FROM dual")).toInt(), 1);
}

// Every table and column the module's statements name.
struct TableColumns {
    // One entry of the two lists below, used for tables and views alike. One statement is run per
    // listed column, so a failure message can name the single column that is missing.
    const char* table;
    QStringList columns;
};

// Shared by the SQLite and PostgreSQL tests, so both backends are held to the same list. The mixed
// letter case does no harm: the names go into the SQL unquoted, SQLite ignores case and PostgreSQL
// folds them to lower case. A table or column newly named by the module's statements should be
// added here.
const QList<TableColumns>& tablesTheModuleReads()
{
    static const QList<TableColumns> all = {
        {"talvo.talvo_session", {"name", "c_value", "n_value"}},
        {"talvo.talvo_config", {"nome", "valor"}},
        {"talvo.erro_regra", {"ordem", "padrao", "mensagem"}},
        {"dual", {"DUMMY"}},
        {"TALVO_FIS.EMPRESA", {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "LOGOTIPO"}},
        {"TALVO_FIS.INCONSISTENCIA_CONTABILIZACAO",
         {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"}},
        {"TALVO_FIS.INCONSISTENCIA_PENDENTE", {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"}},
        {"TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA", {"DESCRICAO", "VALOR_INICIAL", "VALOR_FINAL"}},
        {"TALVO_PEC.PARAM_ORDEM_COMPRA_GADO", {"CODIGO_EMPRESA", "UNIDADE_COMPRA"}},
        {"TALVO_PEC.LOTE_ABATE_PRECO",
         {"ID_LOTE_ABATE", "ID_CLASSIFICACAO_PESAGEM", "QUANTIDADE", "PESO", "TIPO_PESO", "VALOR_UNITARIO"}},
        {"TALVO_PEC.LOTE_ABATE", {"ID_LOTE_ABATE", "ID_ORDEM_COMPRA_GADO", "DATA"}},
        {"TALVO_PEC.ORDEM_COMPRA_GADO", {"ID_ORDEM_COMPRA_GADO", "CODIGO_EMPRESA", "DATA_ABATE", "PESO_MORTO"}},
        {"TALVO_PEC.CLASSIFICACAO_PESAGEM", {"ID_CLASSIFICACAO_PESAGEM", "ID_ESPECIE_GADO"}},
        {"TALVO_PEC.ESPECIE_GADO", {"ID_ESPECIE_GADO", "DESCRICAO", "SEXO", "ID_GRUPO_ESPECIE", "ID_GENERO"}},
        {"TALVO_PEC.GRUPO_ESPECIE", {"ID_GRUPO_ESPECIE", "DESCRICAO"}},
        {"TALVO_PEC.GENERO", {"ID_GENERO", "DESCRICAO"}},
        {"TALVO_PEC.ACERTO_LOTE", {"ID_ACERTO", "ID_LOTE_ABATE"}},
        {"TALVO_PEC.ACERTO", {"ID_ACERTO", "ID_ORDEM_COMPRA_GADO", "CANCELADO", "VALOR_TOTAL"}},
        {"TALVO_PEC.ACERTO_FORMA_PAGAMENTO", {"ID_ACERTO", "CODIGO_FORMA_PAGAMENTO", "SEQUENCIAL_TITULO_PAGAR"}},
        {"TALVO_PEC.FORMA_PAGAMENTO_ORDEM_COMPRA", {"ID_ORDEM_COMPRA_GADO", "CODIGO_FORMA_PAGAMENTO"}},
        {"TALVO_PEC.REGISTRO_ABATE", {"ID_REGISTRO_ABATE", "ID_LOTE_ABATE"}},
        {"TALVO_PCP.QUARTEIO", {"ID_REGISTRO_ABATE", "PESO"}},
        {"TALVO_MAT.ESTADO", {"UF"}},
        {"TALVO_MAT.FORNECEDOR", {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL", "CIDADE", "UF", "CEP"}},
        {"TALVO_MAT.FORMA_PAGAMENTO", {"CODIGO_FORMA_PAGAMENTO", "DIAS"}},
        {"TALVO_FIN.CIDADE", {"CODIGO", "ID_CIDADE", "DESCRICAO", "UF"}},
        {"TALVO_FIN.CEP", {"CEP", "CODIGO_CIDADE"}},
        {"TALVO_FIN.TITULO_PAGAR", {"SEQUENCIAL_TITULO_PAGAR", "DATA_EMISSAO", "DATA_VENCIMENTO_ORIGINAL"}},
        {"TALVO_VEN.PRODUTO", {"CODIGO_PRODUTO", "DESCRICAO"}},
    };
    return all;
}

// Every column the reports read through the views.
const QList<TableColumns>& viewsTheReportsRead()
{
    // Also read by both backends' tests. The view names carry their schema, which on SQLite works
    // only through the mapping to temp views, so these names must go through the connection's
    // rewriting calls.
    static const QList<TableColumns> all = {
        {"TALVO_PEC.V_RELACAO_MATERIAPRIMA",
         {"CODIGO_EMPRESA", "DATA_RECEPCAO", "TIPO_RECEPCAO", "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO",
          "DESCRICAO_PRODUTO", "QTDE_NOTA", "PESO_NOTA", "QTDE_RECEPCAO", "PESO_RECEPCAO", "VALOR_UNITARIO",
          "PRAZO_MEDIO"}},
        {"TALVO_PEC.V_RELACAO_ABATE_ANALITICO",
         {"CODIGO_PECUARISTA", "CODIGO_EMPRESA", "CODIGO_CIDADE", "ID_ESPECIE_GADO", "UF", "DATA_ABATE", "SEXO",
          "ID_ORDEM_COMPRA_GADO", "PECUARISTA", "CIDADE", "RASTREADO", "DESCRICAO_PRODUTO", "QUANTIDADE", "PESO",
          "VALOR_ICMS", "VALOR_FRETE", "TOTAL", "VALOR_UNITARIO", "PRAZO", "VALOR_COMPRA", "KM_NEGOCIADO",
          "ASSESSOR", "COMISSAO", "VALOR_CABECA", "VALOR_ARROBA", "VALOR_KG", "VALOR_COMPRA_BRUTO"}},
        {"TALVO_PEC.V_RELACAO_MATPRIMA_ANALITICO",
         {"TIPO_RECEPCAO", "DATA_RECEPCAO", "CODIGO_EMPRESA", "CODIGO_FORNECEDOR", "SEQUENCIAL_NOTA_ENTRADA",
          "SEQUENCIAL_PRODUTO", "DESCRICAO_PRODUTO", "NUMERO_NOTA_ENTRADA", "QTDE_NOTA", "PESO_NOTA",
          "QTDE_RECEPCAO", "PESO_RECEPCAO", "VALOR_ICMS", "FRETE", "VALOR_TOTAL", "VALOR_UNITARIO", "PRAZO_MEDIO",
          "CODIGO_PRODUTO"}},
    };
    return all;
}

// Needs no data: a query whose condition is never true still makes the database resolve the table
// and column names.
TEST_F(EmptyPlant, EveryTableAndColumnTheModuleNamesExists)
{
    for (const TableColumns& t : tablesTheModuleReads()) {
        for (const QString& column : t.columns) {
            // An empty string from tryExec() means success, so comparing with QString() prints the
            // database's own error text when the check fails.
            EXPECT_EQ(plant().tryExec(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(column, t.table)), QString())
                << t.table << "." << column.toStdString();
        }
    }
}

// Counts each column over the demo rows instead of using a condition that is never true, so the
// column's expression is worked out on real data as well as resolved by name.
TEST_F(DefaultDemo, EveryViewColumnTheReportsReadIsSelectable)
{
    for (const TableColumns& v : viewsTheReportsRead()) {
        for (const QString& column : v.columns) {
            const QString sql = QStringLiteral("SELECT COUNT(%1) FROM %2").arg(column, v.table);
            EXPECT_NO_THROW(plant().scalar(sql)) << v.table << "." << column.toStdString();
        }
        // Without this check a view that returned no rows at all would pass every column test
        // above.
        EXPECT_GT(plant().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(v.table)).toInt(), 0) << v.table;
    }
}

// Compares two places: the rows of main.talvo_views, which are stored in the file, and the temp
// views, which exist only in this connection because the dialect created them while preparing it.
TEST_F(EmptyPlant, CrossSchemaViewsAreStoredAsRowsAndBecomeTempViews)
{
    const QList<QVariantList> stored =
        plant().rows(QStringLiteral("SELECT ordem, schema_name, view_name FROM main.talvo_views ORDER BY ordem"));
    QStringList names;
    for (const QVariantList& row : stored)
        names << row[1].toString() + QLatin1Char('.') + row[2].toString();
    // Fixes names and creation order together, since the rows were read sorted by ordem.
    EXPECT_EQ(names, QStringList({"talvo_pec.V_RELACAO_MATERIAPRIMA", "talvo_pec.V_RELACAO_MATPRIMA_ANALITICO",
                                  "talvo_pec.V_RELACAO_ABATE_ANALITICO"}));

    // sqlite_temp_master lists the temporary objects of the current connection only. Names are put
    // in upper case on both sides, and the check runs one way: each stored view must have been
    // created, while further temp views are accepted.
    const QList<QVariantList> temp = plant().rows(
        QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type = 'view' ORDER BY name"));
    QSet<QString> created;
    for (const QVariantList& row : temp)
        created.insert(row[0].toString().toUpper());
    for (const QVariantList& row : stored)
        EXPECT_TRUE(created.contains(row[2].toString().toUpper())) << row[2].toString().toStdString();
    // No schema file holds a view of its own: each would need the others.
    for (const QString& schema : plantdb::schemaNames())
        EXPECT_EQ(plant().scalar(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE type = 'view'").arg(schema)).toInt(), 0);
}

// Because the copy uses SELECT *, values are matched by position. A column added to one table
// only, or in another place, would break the copy or put values under the wrong heading.
TEST_F(EmptyPlant, InconsistencyTablesKeepTheSameColumnsInTheSameOrder)
{
    // grava_inconsistencia copies with SELECT * from one into the other.
    auto columns = [this](const QString& table) {
        QStringList out;
        for (const QVariantList& row : plant().rows(QStringLiteral("PRAGMA talvo_fis.table_info(%1)").arg(table)))
            out << row[1].toString() + QLatin1Char(' ') + row[2].toString();
        return out;
    };
    EXPECT_EQ(columns(QStringLiteral("INCONSISTENCIA_PENDENTE")), columns(QStringLiteral("INCONSISTENCIA_CONTABILIZACAO")));
    EXPECT_FALSE(columns(QStringLiteral("INCONSISTENCIA_PENDENTE")).isEmpty());
}

// ---------------------------------------------------------------------------
// The bracket table and the error rules

TEST_F(EmptyPlant, BracketDescriptionIsRefusedAbove30Characters)
{
    // The three inserts below differ only in the bound description: exactly 30 characters, NULL,
    // and 31 characters. The first two are stored and the last is refused, which leaves two rows.
    const QString insert = QStringLiteral(
        "INSERT INTO TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA (DESCRICAO, VALOR_INICIAL, VALOR_FINAL) VALUES (?, 0, 0)");
    // The literal has 16 characters and is padded with 14 more. Its three accented letters take
    // two bytes each in UTF-8, so the text is 30 characters but 33 bytes long; a limit counted in
    // bytes would refuse it.
    const QString thirty = QStringLiteral("À Vista com ção ").leftJustified(30, QLatin1Char('x'));
    ASSERT_EQ(thirty.size(), 30);
    EXPECT_EQ(plant().tryExec(insert, {thirty}), QString());
    // A null QString is bound as SQL NULL, and the length rule has to let it through. The last
    // query of this test filters on IS NOT NULL to skip this row.
    EXPECT_EQ(plant().tryExec(insert, {QString()}), QString());
    EXPECT_NE(plant().tryExec(insert, {thirty + QLatin1Char('y')}), QString());
    EXPECT_EQ(plant().scalar(QStringLiteral("SELECT COUNT(*) FROM TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA")).toInt(), 2);
    EXPECT_EQ(plant().scalar(QStringLiteral("SELECT DESCRICAO FROM TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA "
                                            "WHERE DESCRICAO IS NOT NULL")).toString(), thirty);
}

// Looks the message up as the rules table intends: both sides in upper case, the rule's pattern on
// the right of LIKE, and the lowest matching ordem wins. A rule for one particular constraint
// therefore has to come before a broader rule that matches the same text. If no rule matches, the
// result is an empty string.
QString messageFor(PlantConnection& plant, const QString& rawError)
{
    return plant
        .scalar(QStringLiteral("SELECT mensagem FROM talvo.erro_regra WHERE upper(?) LIKE upper(padrao) ORDER BY ordem LIMIT 1"),
                {rawError})
        .toString();
}

// Provokes each error on a real SQLite connection, so the rules are tested against the wording the
// driver really returns and not against a copied text.
TEST_F(EmptyPlant, RealDatabaseErrorsTranslateToTheirRule)
{
    // Company 1 has to exist so that the first case below collides with its key.
    plant().insert(QStringLiteral("TALVO_FIS.EMPRESA"), {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "A"}});
    struct Case {
        const char* statement;
        const char* expectedStart;
    };
    // One case each for a duplicate key, a missing required value, an order 999 that does not
    // exist, a 31-character description, a weight type of 'X' and an unknown table. The 'X' case
    // also refers to a lot and a classification that do not exist, but the check constraint is
    // what has to be reported.
    const QList<Case> cases = {
        {"INSERT INTO TALVO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'B')", "Registro já cadastrado"},
        {"INSERT INTO TALVO_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (2)", "Há um campo obrigatório sem valor"},
        {"INSERT INTO TALVO_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, NUMERO_LOTE, DATA) "
         "VALUES (1, 999, 1, '2026-01-01 00:00:00')",
         "Operação não permitida"},
        {"INSERT INTO TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA (DESCRICAO) VALUES ('1234567890123456789012345678901')",
         "A descrição da faixa de prazo aceita no máximo 30 caracteres."},
        {"INSERT INTO TALVO_PEC.LOTE_ABATE_PRECO (ID_LOTE_ABATE_PRECO, ID_LOTE_ABATE, ID_CLASSIFICACAO_PESAGEM, "
         "TIPO_PESO, QUANTIDADE, PESO) VALUES (1, 1, 1, 'X', 1, 1)",
         "Valor não permitido"},
        {"SELECT * FROM TALVO_PEC.TABELA_INEXISTENTE", "Objeto do banco de dados não encontrado"},
    };
    for (const Case& c : cases) {
        const QString error = plant().tryExec(QString::fromUtf8(c.statement));
        // Stops here if the statement unexpectedly succeeds. An empty error text would otherwise
        // go on to the rules and could be answered by the one that takes everything.
        ASSERT_NE(error, QString()) << c.statement;
        EXPECT_TRUE(messageFor(plant(), error).startsWith(QString::fromUtf8(c.expectedStart)))
            << error.toStdString() << " -> " << messageFor(plant(), error).toStdString();
    }
}

// Passes PostgreSQL's messages as plain text to the rules kept in an SQLite plant, so no server is
// needed. The last case fits no particular rule and must still get the general message, so a user
// never sees an empty one.
TEST_F(EmptyPlant, ErrorRulesCoverPostgresWordingAndEverythingElse)
{
    struct Case {
        const char* raw;
        const char* expectedStart;
    };
    const QList<Case> cases = {
        {"ERROR:  duplicate key value violates unique constraint \"empresa_pkey\"", "Registro já cadastrado"},
        {"ERROR:  insert or update on table \"lote_abate\" violates foreign key constraint \"x\"", "Operação não permitida"},
        {"ERROR:  null value in column \"razao_social\" of relation \"empresa\" violates not-null constraint",
         "Há um campo obrigatório"},
        {"server closed the connection unexpectedly", "A conexão com o banco de dados foi perdida"},
        {"could not connect to server: Connection refused", "Não foi possível conectar"},
        {"ERROR:  new row for relation \"param_reporting_materiaprima\" violates check constraint "
         "\"ck_param_reporting_mp_descricao\"",
         "A descrição da faixa de prazo"},
        {"ERROR:  relation \"talvo_pec.x\" does not exist", "Objeto do banco de dados não encontrado"},
        {"anything else at all", "Erro ao acessar o banco de dados"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(messageFor(plant(), QString::fromUtf8(c.raw)).startsWith(QString::fromUtf8(c.expectedStart))) << c.raw;
}

// ---------------------------------------------------------------------------
// The figures of the views, on a hand-made purchase

class SmallPlant : public EmptyPlant {
protected:
    // Adds the registers that the purchases below refer to. Company 1 buys by arroba and company 2
    // by kilogram, so a test picks its unit by picking the company. Parents are inserted before
    // the rows that refer to them, because foreign keys are enforced.
    void SetUp() override
    {
        EmptyPlant::SetUp();
        PlantConnection& p = plant();
        p.insert("TALVO_FIS.EMPRESA", {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Arroba"}});
        p.insert("TALVO_FIS.EMPRESA", {{"CODIGO_EMPRESA", 2}, {"RAZAO_SOCIAL", "Quilo"}});
        p.insert("TALVO_PEC.PARAM_ORDEM_COMPRA_GADO", {{"CODIGO_EMPRESA", 1}, {"UNIDADE_COMPRA", "@"}});
        p.insert("TALVO_PEC.PARAM_ORDEM_COMPRA_GADO", {{"CODIGO_EMPRESA", 2}, {"UNIDADE_COMPRA", "KG"}});
        p.insert("TALVO_FIN.CIDADE", {{"ID_CIDADE", 7}, {"CODIGO", 7}, {"DESCRICAO", "JATAÍ"}, {"UF", "GO"}});
        p.insert("TALVO_FIN.CEP", {{"CEP", "75800000"}, {"CODIGO_CIDADE", 7}});
        // The state is in lower case here but "GO" in the municipality's row, so a test can tell
        // which of the two a view returns.
        p.insert("TALVO_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 10}, {"RAZAO_SOCIAL", "JOÃO"}, {"CEP", "75800000"},
                                          {"CIDADE", "JATAÍ"}, {"UF", "go"}, {"PECUARISTA", 1}});
        p.insert("TALVO_PEC.GRUPO_ESPECIE", {{"ID_GRUPO_ESPECIE", 1}, {"DESCRICAO", "BOVINOS"}});
        p.insert("TALVO_PEC.GENERO", {{"ID_GENERO", 1}, {"DESCRICAO", "BOI"}});
        p.insert("TALVO_PEC.GENERO", {{"ID_GENERO", 2}, {"DESCRICAO", "VACA"}});
        p.insert("TALVO_PEC.ESPECIE_GADO", {{"ID_ESPECIE_GADO", 1}, {"DESCRICAO", "BOI GORDO"}, {"SEXO", "M"},
                                            {"ID_GENERO", 1}, {"ID_GRUPO_ESPECIE", 1}});
        p.insert("TALVO_PEC.ESPECIE_GADO", {{"ID_ESPECIE_GADO", 2}, {"DESCRICAO", "VACA GORDA"}, {"SEXO", "F"},
                                            {"ID_GENERO", 2}, {"ID_GRUPO_ESPECIE", 1}});
        // Lines refer to classifications and not to species: 11 leads to species 1, the steers,
        // and 21 to species 2, the cows.
        p.insert("TALVO_PEC.CLASSIFICACAO_PESAGEM", {{"ID_CLASSIFICACAO_PESAGEM", 11}, {"ID_ESPECIE_GADO", 1}, {"DESCRICAO", "BOI"}});
        p.insert("TALVO_PEC.CLASSIFICACAO_PESAGEM", {{"ID_CLASSIFICACAO_PESAGEM", 21}, {"ID_ESPECIE_GADO", 2}, {"DESCRICAO", "VACA"}});
        p.insert("TALVO_PEC.ASSESSOR", {{"ID_ASSESSOR", 1}, {"NOME", "ADEMIR"}});
        // Pairs of form code and days. Form 1 is immediate payment with 0 days, and the expected
        // terms further down are worked out from these numbers.
        const QList<QPair<int, int>> forms = {{1, 0}, {2, 5}, {3, 10}, {4, 28}, {5, 45}};
        for (const auto& [code, days] : forms)
            p.insert("TALVO_MAT.FORMA_PAGAMENTO", {{"CODIGO_FORMA_PAGAMENTO", code}, {"DESCRICAO", QString::number(days)}, {"DIAS", days}});
    }

    // One weighing line of a purchase. The lot number counts within the order, type is "V" for
    // live or "M" for carcass weight, and the price is per arroba or per kilogram depending on the
    // company's unit. The tests give price 0 to the lines of the weight the order is not priced
    // by.
    struct Line {
        int lot;
        int classification;
        const char* type;
        double heads;
        double weight;
        double price;
    };

    // Writes an order with its lots and price lines. Freight and ICMS rate belong to the order as
    // a whole, and the view has to spread them over species. The slaughter date is midnight on the
    // order but 09:00 on its lots, so the two can be told apart in a result.
    void order(int id, int company, bool carcassPriced, const QList<Line>& lines, double freight = 0,
               double commissionPerHead = 0, double icms = 0)
    {
        plant().insert("TALVO_PEC.ORDEM_COMPRA_GADO",
                       {{"ID_ORDEM_COMPRA_GADO", id}, {"CODIGO_EMPRESA", company}, {"NUMERO_ORDEM", id},
                        {"CODIGO_PECUARISTA", 10}, {"DATA", "2026-03-01 00:00:00"}, {"DATA_ABATE", "2026-03-10 00:00:00"},
                        {"PESO_MORTO", carcassPriced ? 1 : 0}, {"RASTREADO", 1},
                        {"ID_ASSESSOR", commissionPerHead > 0 ? QVariant(1) : QVariant()},
                        {"VALOR_COMISSAO_CABECA", commissionPerHead}, {"KM_NEGOCIADO", 120}, {"VALOR_FRETE", freight},
                        {"ALIQUOTA_ICMS", icms}});
        // Several lines may name the same lot, so the lot row is inserted at the first line that
        // mentions it and skipped afterwards.
        QSet<int> lots;
        for (const Line& l : lines) {
            // Lot keys are derived from the order: order 2, lot 1 becomes 21. Lot numbers have to
            // stay below 10, because lot 11 of order 1 would give 21 as well.
            const int lot = id * 10 + l.lot;
            if (!lots.contains(lot)) {
                plant().insert("TALVO_PEC.LOTE_ABATE", {{"ID_LOTE_ABATE", lot}, {"ID_ORDEM_COMPRA_GADO", id},
                                                        {"NUMERO_LOTE", l.lot}, {"DATA", "2026-03-10 09:00:00"}});
                lots.insert(lot);
            }
            // Comes after the lot insert, since the line refers to the lot by key. The line's own
            // key comes from a counter that runs on across all orders of the test.
            plant().insert("TALVO_PEC.LOTE_ABATE_PRECO",
                           {{"ID_LOTE_ABATE_PRECO", ++m_line}, {"ID_LOTE_ABATE", lot},
                            {"ID_CLASSIFICACAO_PESAGEM", l.classification}, {"TIPO_PESO", l.type},
                            {"QUANTIDADE", l.heads}, {"PESO", l.weight}, {"VALOR_UNITARIO", l.price}});
        }
    }

    // A settlement of the order with payment entries of (form, payable term in
    // days or -1 for none).
    void settlement(int id, int order, double total, bool cancelled, const QList<QPair<int, int>>& entries = {})
    {
        // The settlement row comes first because the payment entries refer to it. A cancelled
        // settlement is stored in full with its entries, so the views have to leave it out by its
        // flag.
        plant().insert("TALVO_PEC.ACERTO", {{"ID_ACERTO", id}, {"ID_ORDEM_COMPRA_GADO", order}, {"CODIGO_EMPRESA", 1},
                                            {"DATA", "2026-03-10 00:00:00"}, {"VALOR_TOTAL", total},
                                            {"CANCELADO", cancelled ? 1 : 0}});
        for (const auto& [form, term] : entries) {
            // Stays invalid when the term is -1, which stores NULL and so makes an entry without a
            // payable. A term of 0 still creates a payable, due on the day it was issued.
            QVariant payable;
            if (term >= 0) {
                payable = ++m_payable;
                // The term is placed between the issue date and the original due date. The current
                // due date is set to 2027-01-01 for every payable, 297 days after issue, so a view
                // that used it would miss the expected figure by far.
                plant().insert("TALVO_FIN.TITULO_PAGAR",
                               {{"SEQUENCIAL_TITULO_PAGAR", m_payable}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 10},
                                {"NUMERO_DOCUMENTO", "T"}, {"ORIGEM", "ACERTO"}, {"DATA_EMISSAO", "2026-03-10 00:00:00"},
                                {"DATA_VENCIMENTO_ORIGINAL",
                                 QDate(2026, 3, 10).addDays(term).toString("yyyy-MM-dd 00:00:00")},
                                {"DATA_VENCIMENTO", "2027-01-01 00:00:00"}, {"VALOR", 1}});
            }
            plant().insert("TALVO_PEC.ACERTO_FORMA_PAGAMENTO",
                           {{"ID_ACERTO_FORMA_PAGAMENTO", ++m_entry}, {"ID_ACERTO", id}, {"CODIGO_FORMA_PAGAMENTO", form},
                            {"VALOR", 1}, {"SEQUENCIAL_TITULO_PAGAR", payable}});
        }
    }

    // Each planned form gets 100 per cent, also when an order has several, so the tests expect a
    // plain average of the days and no weighting.
    void plannedForm(int order, int form)
    {
        plant().insert("TALVO_PEC.FORMA_PAGAMENTO_ORDEM_COMPRA",
                       {{"ID_ORDEM_COMPRA_GADO", order}, {"CODIGO_FORMA_PAGAMENTO", form}, {"PERCENTUAL", 100}});
    }

    // The slaughter view's row of an order and species, by column name.
    QVariantMap slaughterRow(int order, int species)
    {
        // Queries the handle directly and names the temp view itself, because the dialect's
        // rewriting is not applied here. Failures are reported with EXPECT, so the helper goes on
        // and returns an empty map.
        QSqlQuery q(plant().db());
        const QString sql = QStringLiteral(
            "SELECT * FROM temp.V_RELACAO_ABATE_ANALITICO WHERE ID_ORDEM_COMPRA_GADO = ? AND ID_ESPECIE_GADO = ?");
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        q.addBindValue(order);
        q.addBindValue(species);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QVariantMap row;
        // Field names are put in upper case so that lookups like r["PESO"] work whatever case the
        // driver reports. With no row the map stays empty, and reading a figure from it gives 0.
        if (q.next()) {
            for (int c = 0; c < q.record().count(); ++c)
                row.insert(q.record().fieldName(c).toUpper(), q.value(c));
        }
        // The view has to merge all lots of an order into one row per species, so a second row
        // means that the grouping has split.
        EXPECT_FALSE(q.next()) << "more than one row";
        return row;
    }

    // The three counters supply primary keys. They start at 0 for each test, which is fine because
    // each test also has a new database file.
    int m_line = 0;
    int m_payable = 0;
    int m_entry = 0;
};

// Both lines describe the same 10 steers, once live and once as carcass. Counting both would give
// 20 heads and 7700 kg; only the "M" line may count when the order is priced by carcass weight.
TEST_F(SmallPlant, CarcassPricedPurchaseByArrobaCountsOnlyCarcassLines)
{
    // 10 steers: 5000 kg live, 2700 kg carcass at 300.00 per carcass arroba.
    order(1, 1, true, {{1, 11, "V", 10, 5000, 0}, {1, 11, "M", 10, 2700, 300}}, 1000, 5, 12);
    // The cancelled total differs from the valid one, so taking it by mistake would show in
    // VALOR_COMPRA.
    settlement(1, 1, 60000, true);  // cancelled: ignored
    settlement(2, 1, 53190, false);

    const QVariantMap r = slaughterRow(1, 1);
    ASSERT_FALSE(r.isEmpty());
    EXPECT_DOUBLE_EQ(r["QUANTIDADE"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(r["PESO"].toDouble(), 2700);
    // An arroba is 15 kg here: 2700 / 15 = 180, and 180 x 300 = 54000.
    EXPECT_DOUBLE_EQ(r["VALOR_COMPRA_BRUTO"].toDouble(), 54000);  // 180 @ x 300
    EXPECT_DOUBLE_EQ(r["VALOR_UNITARIO"].toDouble(), 300);
    EXPECT_DOUBLE_EQ(r["VALOR_COMPRA"].toDouble(), 53190);
    // 12 per cent of the gross 54000. Taken from the settled 53190 it would be 6382.80, so this
    // line fixes which value the rate applies to.
    EXPECT_DOUBLE_EQ(r["VALOR_ICMS"].toDouble(), 6480);
    EXPECT_DOUBLE_EQ(r["VALOR_FRETE"].toDouble(), 1000);
    EXPECT_DOUBLE_EQ(r["COMISSAO"].toDouble(), 50);
    // Settled value plus freight plus commission: 53190 + 1000 + 50 = 54240. The ICMS amount is
    // not part of it.
    EXPECT_DOUBLE_EQ(r["TOTAL"].toDouble(), 54240);
    // The three unit costs below all divide the total of 54240: by 10 heads it is 5424, by 180
    // arrobas 301.33 and by 2700 kg 20.09, the last two rounded to cents.
    EXPECT_DOUBLE_EQ(r["VALOR_CABECA"].toDouble(), 5424);
    EXPECT_DOUBLE_EQ(r["VALOR_ARROBA"].toDouble(), 301.33);
    EXPECT_DOUBLE_EQ(r["VALOR_KG"].toDouble(), 20.09);
    EXPECT_DOUBLE_EQ(r["KM_NEGOCIADO"].toDouble(), 120);
    EXPECT_EQ(r["ASSESSOR"].toString(), QStringLiteral("ADEMIR"));
    EXPECT_EQ(r["RASTREADO"].toString(), QStringLiteral("S"));
    EXPECT_EQ(r["SEXO"].toString(), QStringLiteral("M"));
    EXPECT_EQ(r["DESCRICAO_PRODUTO"].toString(), QStringLiteral("BOI GORDO"));
    EXPECT_EQ(r["UF"].toString(), QStringLiteral("go"));  // as typed
    EXPECT_EQ(r["CODIGO_CIDADE"].toInt(), 7);
    // Midnight is the order's slaughter date; the lot was stored with 09:00, so this also shows
    // that the date comes from the order.
    EXPECT_EQ(r["DATA_ABATE"].toString(), QStringLiteral("2026-03-10 00:00:00"));
}

// Here the live lines count and the carcass lines with price 0 must not. The settlement and the
// freight are known only for the whole order, and each is divided between steers and cows by a
// different key.
TEST_F(SmallPlant, LiveWeightPurchaseByKilogramSharesFreightByHeadsAndValueByGross)
{
    // Two lots; steers 6 + 4 heads, cows 10 heads, priced per live kilogram.
    order(2, 2, false,
          {{1, 11, "V", 6, 3000, 10}, {1, 11, "M", 6, 1600, 0}, {2, 11, "V", 4, 2000, 10},
           {2, 21, "V", 10, 4000, 9}, {2, 21, "M", 10, 2100, 0}},
          2000);
    settlement(3, 2, 80000, false);

    // Steers appear in both lots, 6 + 4 heads and 3000 + 2000 kg, and must come back as a single
    // row of 10 heads and 5000 kg. Counting the carcass line of lot 1 as well would give 16 heads.
    const QVariantMap steers = slaughterRow(2, 1);
    const QVariantMap cows = slaughterRow(2, 2);
    EXPECT_DOUBLE_EQ(steers["QUANTIDADE"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(steers["PESO"].toDouble(), 5000);
    EXPECT_DOUBLE_EQ(steers["VALOR_COMPRA_BRUTO"].toDouble(), 50000);
    EXPECT_DOUBLE_EQ(cows["VALOR_COMPRA_BRUTO"].toDouble(), 36000);
    EXPECT_DOUBLE_EQ(cows["VALOR_UNITARIO"].toDouble(), 9);
    // 80000 shared 50000 : 36000; 2000 of freight shared 10 : 10 heads
    EXPECT_DOUBLE_EQ(steers["VALOR_COMPRA"].toDouble(), 46511.63);
    // 80000 x 36000 / 86000 = 33488.37. Together with the steers' 46511.63 this adds up to the
    // settled 80000.00, so rounding loses no cent here.
    EXPECT_DOUBLE_EQ(cows["VALOR_COMPRA"].toDouble(), 33488.37);
    EXPECT_DOUBLE_EQ(steers["VALOR_FRETE"].toDouble(), 1000);
    EXPECT_DOUBLE_EQ(cows["VALOR_FRETE"].toDouble(), 1000);
    EXPECT_EQ(cows["SEXO"].toString(), QStringLiteral("F"));
    // order() stores an assessor only when there is a commission per head. The view must still
    // return the row without one, with the name left NULL.
    EXPECT_TRUE(cows["ASSESSOR"].isNull());
    EXPECT_DOUBLE_EQ(cows["COMISSAO"].toDouble(), 0);
}

TEST_F(SmallPlant, UnsettledPurchaseIsValuedAtItsGrossValue)
{
    // No settlement follows, so the view has to fall back on the gross value: 600 kg / 15 = 40
    // arrobas at 280 each.
    order(3, 1, true, {{1, 11, "M", 2, 600, 280}});
    const QVariantMap r = slaughterRow(3, 1);
    EXPECT_DOUBLE_EQ(r["VALOR_COMPRA"].toDouble(), 11200);  // 40 @ x 280
    // With neither payment entries nor planned forms the term is 0 and the row is kept.
    EXPECT_DOUBLE_EQ(r["PRAZO"].toDouble(), 0);
}

TEST_F(SmallPlant, PaymentTermOfAPurchase)
{
    struct Case {
        const char* name;
        QList<QPair<int, int>> settledEntries;   // (form, payable term or -1)
        QList<QPair<int, int>> cancelledEntries;
        QList<int> plannedForms;
        double expected;
    };
    // Traced in order: (30 + 10) / 2 = 20, where the payable's 30 replaces the 28 days of form 4
    // and planned form 5 is ignored. Then 14 from the payable, though form 1 has 0 days. The
    // cancelled 45 is skipped, leaving planned form 4 with 28. Forms 3 and 5 give (10 + 45) / 2 =
    // 27.5, rounded to 28, with immediate form 1 left out. Form 1 alone gives 0.
    const QList<Case> cases = {
        {"payable term and form days averaged", {{4, 30}, {3, -1}}, {}, {5}, 20},
        {"payable term wins over its form", {{1, 14}}, {}, {}, 14},
        {"cancelled settlements do not count", {}, {{5, 45}}, {4, 1}, 28},
        {"planned forms without the immediate one", {}, {}, {1, 3, 5}, 28},
        {"nothing known", {}, {}, {1}, 0},
    };
    // All cases share one database, so each gets an order of its own, from 101 up. The settlement
    // keys derive from it, 1010 and 1011 for the first, and cannot meet those of another case.
    int id = 100;
    for (const Case& c : cases) {
        ++id;
        order(id, 1, true, {{1, 11, "M", 1, 300, 300}});
        for (int form : c.plannedForms)
            plannedForm(id, form);
        // An empty list means that no such settlement is written at all, which is how the last two
        // cases come to rely on planned forms only.
        if (!c.cancelledEntries.isEmpty())
            settlement(id * 10, id, 6000, true, c.cancelledEntries);
        if (!c.settledEntries.isEmpty())
            settlement(id * 10 + 1, id, 6000, false, c.settledEntries);
        EXPECT_DOUBLE_EQ(slaughterRow(id, 1)["PRAZO"].toDouble(), c.expected) << c.name;
    }
}

// The same rule in the two raw material views: average the terms of the invoice's payables,
// otherwise take the days of the invoice's form, otherwise leave the term NULL. This differs from
// the slaughter view, which answers 0 when nothing is known.
TEST_F(SmallPlant, RawMaterialViewsTakeTheTermFromPayablesThenTheForm)
{
    PlantConnection& p = plant();
    p.insert("TALVO_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 20}, {"RAZAO_SOCIAL", "SEBOS"}, {"CEP", "75800000"}});
    p.insert("TALVO_VEN.PRODUTO", {{"SEQUENCIAL_PRODUTO", 1}, {"CODIGO_PRODUTO", "1006"}, {"DESCRICAO", "SEBO"},
                                   {"TIPO_PRODUTO", "MP"}});
    struct Case {
        int invoice;
        QVariant form;
        QList<int> payableTerms;
        QVariant expected;
    };
    // Invoice 1 has payables of 14 and 28 days, so 21, and the 45 days of its form are ignored.
    // Invoice 2 has no payable and takes the 45. Invoice 3 has neither, so its term has to be
    // NULL.
    const QList<Case> cases = {
        {1, 5, {14, 28}, 21.0},
        {2, 5, {}, 45.0},
        {3, QVariant(), {}, QVariant()},
    };
    for (const Case& c : cases) {
        // Each case builds a chain of invoice, item and reception, in that order because each row
        // refers to the one before. The payables come last and point back to the invoice.
        p.insert("TALVO_MAT.NOTA_ENTRADA",
                 {{"SEQUENCIAL_NOTA_ENTRADA", c.invoice}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 20},
                  {"NUMERO_NOTA_ENTRADA", 500 + c.invoice}, {"DATA_EMISSAO", "2026-03-09 00:00:00"},
                  {"DATA_ENTRADA", "2026-03-10 08:00:00"}, {"CODIGO_FORMA_PAGAMENTO", c.form}});
        p.insert("TALVO_MAT.NOTA_ENTRADA_ITEM",
                 {{"SEQUENCIAL_NOTA_ENTRADA", c.invoice}, {"SEQUENCIAL_ITEM", 1}, {"SEQUENCIAL_PRODUTO", 1},
                  {"QUANTIDADE", 1000}, {"PESO", 1000}, {"VALOR_UNITARIO", 5.5}, {"VALOR_TOTAL", 5500},
                  {"VALOR_ICMS", 660}, {"VALOR_FRETE", 120}});
        p.insert("TALVO_PCP.RECEPCAO_MATERIA_PRIMA",
                 {{"SEQUENCIAL_RECEPCAO", c.invoice}, {"SEQUENCIAL_NOTA_ENTRADA", c.invoice}, {"SEQUENCIAL_ITEM", 1},
                  {"TIPO_RECEPCAO", "C"}, {"DATA_RECEPCAO", "2026-03-10 23:10:00"}, {"QUANTIDADE", 990}, {"PESO", 990}});
        // As in settlement(), only the original due date carries the term. The current due date is
        // the end of the year for all, so using it would spoil the average.
        for (int term : c.payableTerms)
            p.insert("TALVO_FIN.TITULO_PAGAR",
                     {{"SEQUENCIAL_TITULO_PAGAR", ++m_payable}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 20},
                      {"NUMERO_DOCUMENTO", "NF"}, {"ORIGEM", "NOTA"}, {"SEQUENCIAL_NOTA_ENTRADA", c.invoice},
                      {"DATA_EMISSAO", "2026-03-09 00:00:00"},
                      {"DATA_VENCIMENTO_ORIGINAL", QDate(2026, 3, 9).addDays(term).toString("yyyy-MM-dd 00:00:00")},
                      {"DATA_VENCIMENTO", "2026-12-31 00:00:00"}, {"VALOR", 1}});
    }
    for (const QString view : {"TALVO_PEC.V_RELACAO_MATERIAPRIMA", "TALVO_PEC.V_RELACAO_MATPRIMA_ANALITICO"}) {
        for (const Case& c : cases) {
            const QVariant term = p.scalar(
                QStringLiteral("SELECT PRAZO_MEDIO FROM %1 WHERE SEQUENCIAL_NOTA_ENTRADA = ?").arg(view), {c.invoice});
            EXPECT_EQ(term.isNull(), c.expected.isNull()) << view.toStdString() << " " << c.invoice;
            EXPECT_DOUBLE_EQ(term.toDouble(), c.expected.toDouble()) << view.toStdString() << " " << c.invoice;
        }
    }
    // The received figures are 990 against 1000 on the invoice, so a view that mixed up the two
    // sources would be noticed. The reception at 23:10 has to keep its time of day.
    const QList<QVariantList> item = p.rows(QStringLiteral(
        "SELECT QTDE_NOTA, PESO_NOTA, QTDE_RECEPCAO, PESO_RECEPCAO, VALOR_TOTAL, VALOR_ICMS, FRETE, CODIGO_PRODUTO, "
        "TIPO_RECEPCAO, DATA_RECEPCAO FROM TALVO_PEC.V_RELACAO_MATPRIMA_ANALITICO WHERE SEQUENCIAL_NOTA_ENTRADA = 1"));
    ASSERT_EQ(item.size(), 1);
    EXPECT_EQ(item[0], QVariantList({1000.0, 1000.0, 990.0, 990.0, 5500.0, 660.0, 120.0, "1006", "C",
                                     "2026-03-10 23:10:00"}));
}

// ---------------------------------------------------------------------------
// Scripts

TEST(PlantDbScript, SplitsStatementsOutsideQuotesCommentsAndDollarBodies)
{
    // Each line hides a semicolon where it must not split: in a line comment, a quoted default, a
    // block comment, a string with a doubled quote, a tagged dollar body and an untagged one. The
    // last line holds only an empty statement.
    const plantdb::SqlScript script(QStringLiteral(
        "-- a comment; with a semicolon\n"
        "CREATE TABLE a (x TEXT DEFAULT ';');\n"
        "/* block; */ INSERT INTO a VALUES ('it''s; fine');\n"
        "CREATE FUNCTION f() RETURNS void AS $body$ BEGIN PERFORM 1; END $body$ LANGUAGE plpgsql;\n"
        "DO $$ BEGIN NULL; END $$;\n"
        "  ;  \n"));
    const QStringList statements = script.statements();
    // Four statements, so the empty ones are dropped. The texts below also show that leading
    // comments and the closing semicolon are removed, while quotes and dollar bodies stay as
    // written.
    ASSERT_EQ(statements.size(), 4);
    EXPECT_EQ(statements[0], QStringLiteral("CREATE TABLE a (x TEXT DEFAULT ';')"));
    EXPECT_EQ(statements[1], QStringLiteral("INSERT INTO a VALUES ('it''s; fine')"));
    EXPECT_EQ(statements[2], QStringLiteral("CREATE FUNCTION f() RETURNS void AS $body$ BEGIN PERFORM 1; END $body$ LANGUAGE plpgsql"));
    EXPECT_EQ(statements[3], QStringLiteral("DO $$ BEGIN NULL; END $$"));
}

TEST(PlantDbScript, SecondsDifferenceMacroExpandsPerBackend)
{
    // The first argument contains a comma inside COALESCE and the second is the macro itself.
    // Splitting at every comma, or expanding only the outer call, would give a wrong result.
    const QString sql = QStringLiteral("SELECT SEGUNDOS_ENTRE(COALESCE(a, b), SEGUNDOS_ENTRE(c, d)) FROM t");
    EXPECT_EQ(plantdb::SqlScript::expandMacros(sql, plantdb::Backend::Sqlite),
              QStringLiteral("SELECT (CAST(strftime('%s', COALESCE(a, b)) AS INTEGER) - CAST(strftime('%s', "
                             "(CAST(strftime('%s', c) AS INTEGER) - CAST(strftime('%s', d) AS INTEGER))) AS INTEGER)) FROM t"));
    // PostgreSQL subtracts the two timestamps and takes the seconds of the interval, where SQLite
    // converts each side to seconds first. Both forms mean first argument minus second.
    EXPECT_EQ(plantdb::SqlScript::expandMacros(QStringLiteral("SEGUNDOS_ENTRE(x.a, x.b)"), plantdb::Backend::Postgres),
              QStringLiteral("EXTRACT(EPOCH FROM ((x.a) - (x.b)))"));
    // A call with the wrong number of arguments is refused when the script is expanded, so it
    // never reaches the database as an unknown function.
    EXPECT_THROW(plantdb::SqlScript::expandMacros(QStringLiteral("SEGUNDOS_ENTRE(a)"), plantdb::Backend::Sqlite),
                 plantdb::PlantDbError);
}

// Runs for both backends without opening a database, since the catalogue delivers the finished
// texts.
TEST(PlantDbScript, ViewBodiesCarryNoCommentsAndNoMacros)
{
    for (plantdb::Backend backend : {plantdb::Backend::Sqlite, plantdb::Backend::Postgres}) {
        const QList<plantdb::ViewDefinition> views = plantdb::ViewCatalog::views(backend);
        ASSERT_EQ(views.size(), 3);
        for (const plantdb::ViewDefinition& v : views) {
            // The body has to start with SELECT at its very first character, so neither a heading
            // comment nor blank space may be left in front of it.
            EXPECT_TRUE(v.body.startsWith(QLatin1String("SELECT"))) << v.name.toStdString();
            EXPECT_FALSE(v.body.contains(QLatin1String("--"))) << v.name.toStdString();
            EXPECT_FALSE(v.body.contains(QLatin1String("SEGUNDOS_ENTRE"))) << v.name.toStdString();
        }
    }
}

// ---------------------------------------------------------------------------
// The demo

// A digest of every row of a table in key order.
QByteArray tableDigest(PlantConnection& plant, const QString& table, const QString& order)
{
    // Each value is closed by '|' and each row by a line break, so values cannot run together:
    // "1", "23" and "12", "3" give different digests. NULL is written as a marker, which keeps it
    // apart from an empty string.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QVariantList& row : plant.rows(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order))) {
        for (const QVariant& v : row)
            hash.addData((v.isNull() ? QStringLiteral("<null>") : v.toString()).toUtf8() + '|');
        hash.addData("\n");
    }
    return hash.result().toHex();
}

// Builds a complete demo and returns one digest for each of six tables. Only the seed and the file
// name vary between calls, and the fixed end date keeps the result independent of the day of the
// run. The size is kept small because the test below builds three of these.
QList<QByteArray> demoDigests(quint32 seed, const QString& name)
{
    plantdb::DemoOptions options;
    options.companies = 2;
    options.years = 0.1;
    options.scale = 0.5;
    options.seed = seed;
    options.today = kToday;
    const QString file = scratchFile(name);
    plantdb::createSqliteDemo(file, options);
    PlantConnection plant(file);
    // The order "1" sorts by the first column. Without a sort the database could return equal rows
    // in another order and the digests would differ for no reason.
    return {tableDigest(plant, "TALVO_FIS.EMPRESA", "1"),
            tableDigest(plant, "TALVO_MAT.FORNECEDOR", "1"),
            tableDigest(plant, "TALVO_PEC.LOTE_ABATE_PRECO", "1"),
            tableDigest(plant, "TALVO_PEC.ACERTO", "1"),
            tableDigest(plant, "TALVO_FIN.TITULO_PAGAR", "1"),
            tableDigest(plant, "TALVO_PCP.RECEPCAO_MATERIA_PRIMA", "1")};
}

TEST(PlantDbDemo, SameSeedGivesTheSameRowsAndAnotherSeedOthers)
{
    const QList<QByteArray> first = demoDigests(7, QStringLiteral("seed7a.db"));
    // A second file with the same seed is generated from scratch, so equal digests mean that the
    // generation itself repeats and not that a file was reused.
    EXPECT_EQ(demoDigests(7, QStringLiteral("seed7b.db")), first);
    const QList<QByteArray> other = demoDigests(8, QStringLiteral("seed8.db"));
    // Each of the six tables has to differ, so a table whose rows did not depend on the seed would
    // be reported by its position.
    for (int i = 0; i < first.size(); ++i)
        EXPECT_NE(other[i], first[i]) << i;
}

// "Today" is the fixed end date of the demo. For each company it asks for settled lots, slaughter
// rows and receptions on that day, so that a report opened for the current day has something to
// show.
TEST_F(DefaultDemo, EveryCompanyHasSlaughterAndPurchasesToday)
{
    // SQLite's date() returns text in this same form, so the comparisons below are between equal
    // strings.
    const QString today = kToday.toString(QStringLiteral("yyyy-MM-dd"));
    const QList<QVariantList> companies = plant().rows(QStringLiteral("SELECT CODIGO_EMPRESA FROM TALVO_FIS.EMPRESA"));
    ASSERT_EQ(companies.size(), 3);
    for (const QVariantList& c : companies) {
        const QVariant company = c[0];
        // Starts from the lots and requires a settlement that is not cancelled. The lot's own date
        // counts here, while the next check goes by the slaughter date that the view reports.
        EXPECT_GT(plant().scalar(QStringLiteral(
                      "SELECT COUNT(*) FROM TALVO_PEC.LOTE_ABATE LA "
                      "JOIN TALVO_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO "
                      "JOIN TALVO_PEC.ACERTO_LOTE AL ON AL.ID_LOTE_ABATE = LA.ID_LOTE_ABATE "
                      "JOIN TALVO_PEC.ACERTO A ON A.ID_ACERTO = AL.ID_ACERTO AND A.CANCELADO = 0 "
                      "WHERE OC.CODIGO_EMPRESA = ? AND date(LA.DATA) = ?"), {company, today}).toInt(), 0);
        EXPECT_GT(plant().scalar(QStringLiteral("SELECT COUNT(*) FROM TALVO_PEC.V_RELACAO_ABATE_ANALITICO "
                                                "WHERE CODIGO_EMPRESA = ? AND date(DATA_ABATE) = ?"),
                                 {company, today}).toInt(), 0);
        EXPECT_GT(plant().scalar(QStringLiteral("SELECT COUNT(*) FROM TALVO_PEC.V_RELACAO_MATERIAPRIMA "
                                                "WHERE CODIGO_EMPRESA = ? AND date(DATA_RECEPCAO) = ? "
                                                "AND TIPO_RECEPCAO IN ('R', 'C', 'M')"),
                                 {company, today}).toInt(), 0);
    }
    // and nothing after today
    EXPECT_EQ(plant().scalar(QStringLiteral("SELECT COUNT(*) FROM TALVO_PEC.LOTE_ABATE WHERE DATA >= ?"),
                             {kToday.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))}).toInt(), 0);
}

TEST_F(DefaultDemo, CoversTheCasesTheReportsMustHandle)
{
    // The query has to return a number above 0 for the case to count as covered.
    struct Case {
        const char* what;
        const char* countSql;
    };
    // Where one row is not enough, the query subtracts: COUNT(DISTINCT SEXO) - 1 is positive only
    // with two values, and - 4 asks for at least five reception types. The month-end case adds a
    // day and compares with the first of the next month: 2026-03-31 gives 2026-04-01 on both
    // sides.
    const QList<Case> cases = {
        {"a company with a BMP logo", "SELECT COUNT(*) FROM TALVO_FIS.EMPRESA WHERE LOGOTIPO IS NOT NULL"},
        {"a company without logo", "SELECT COUNT(*) FROM TALVO_FIS.EMPRESA WHERE LOGOTIPO IS NULL"},
        {"a company buying by arroba", "SELECT COUNT(*) FROM TALVO_PEC.PARAM_ORDEM_COMPRA_GADO WHERE UNIDADE_COMPRA = '@'"},
        {"a company buying by kilogram", "SELECT COUNT(*) FROM TALVO_PEC.PARAM_ORDEM_COMPRA_GADO WHERE UNIDADE_COMPRA = 'KG'"},
        {"slaughter rows with a lower-case state", "SELECT COUNT(*) FROM TALVO_PEC.V_RELACAO_ABATE_ANALITICO WHERE UF <> UPPER(UF)"},
        {"slaughter rows without municipality", "SELECT COUNT(*) FROM TALVO_PEC.V_RELACAO_ABATE_ANALITICO WHERE CODIGO_CIDADE IS NULL"},
        {"purchases from a supplier with a lower-case state",
         "SELECT COUNT(*) FROM TALVO_PEC.V_RELACAO_MATPRIMA_ANALITICO M JOIN TALVO_MAT.FORNECEDOR F "
         "ON F.CODIGO_FORNECEDOR = M.CODIGO_FORNECEDOR WHERE F.UF <> UPPER(F.UF)"},
        {"females and males", "SELECT COUNT(DISTINCT SEXO) - 1 FROM TALVO_PEC.V_RELACAO_ABATE_ANALITICO"},
        {"carcass- and live-priced orders", "SELECT COUNT(DISTINCT PESO_MORTO) - 1 FROM TALVO_PEC.ORDEM_COMPRA_GADO"},
        {"lots on another day than the order's slaughter date",
         "SELECT COUNT(*) FROM TALVO_PEC.LOTE_ABATE LA JOIN TALVO_PEC.ORDEM_COMPRA_GADO OC "
         "ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO WHERE date(LA.DATA) <> date(OC.DATA_ABATE)"},
        {"orders with a time of day on the slaughter date",
         "SELECT COUNT(*) FROM TALVO_PEC.ORDEM_COMPRA_GADO WHERE time(DATA_ABATE) <> '00:00:00'"},
        {"cancelled settlements", "SELECT COUNT(*) FROM TALVO_PEC.ACERTO WHERE CANCELADO = 1"},
        {"payment entries with a payable", "SELECT COUNT(*) FROM TALVO_PEC.ACERTO_FORMA_PAGAMENTO WHERE SEQUENCIAL_TITULO_PAGAR IS NOT NULL"},
        {"payment entries without a payable", "SELECT COUNT(*) FROM TALVO_PEC.ACERTO_FORMA_PAGAMENTO WHERE SEQUENCIAL_TITULO_PAGAR IS NULL"},
        {"orders still unsettled", "SELECT COUNT(*) FROM TALVO_PEC.ORDEM_COMPRA_GADO OC WHERE NOT EXISTS "
                                   "(SELECT 1 FROM TALVO_PEC.ACERTO A WHERE A.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO)"},
        {"quartering weights", "SELECT COUNT(*) FROM TALVO_PCP.QUARTEIO"},
        {"each reception type", "SELECT COUNT(DISTINCT TIPO_RECEPCAO) - 4 FROM TALVO_PCP.RECEPCAO_MATERIA_PRIMA"},
        {"receptions late on a month's last day",
         "SELECT COUNT(*) FROM TALVO_PCP.RECEPCAO_MATERIA_PRIMA WHERE time(DATA_RECEPCAO) >= '21:00:00' "
         "AND date(DATA_RECEPCAO, '+1 day') = date(DATA_RECEPCAO, 'start of month', '+1 month')"},
        {"receptions without a time of day", "SELECT COUNT(*) FROM TALVO_PCP.RECEPCAO_MATERIA_PRIMA WHERE time(DATA_RECEPCAO) = '00:00:00'"},
        {"invoices with no term at all", "SELECT COUNT(*) FROM TALVO_PEC.V_RELACAO_MATERIAPRIMA WHERE PRAZO_MEDIO IS NULL"},
        {"pending inconsistencies", "SELECT COUNT(*) FROM TALVO_FIS.INCONSISTENCIA_PENDENTE WHERE length(DESCRICAO_ERRO) > 250"},
    };
    for (const Case& c : cases)
        EXPECT_GT(plant().scalar(QString::fromUtf8(c.countSql)).toInt(), 0) << c.what;

    // Compares the full list, so an additional form would fail as well. These are the same days
    // that SmallPlant sets up by hand.
    EXPECT_EQ(plant().rows(QStringLiteral("SELECT DIAS FROM TALVO_MAT.FORMA_PAGAMENTO ORDER BY DIAS")),
              QList<QVariantList>({{0}, {5}, {10}, {28}, {45}}));
}

TEST_F(DefaultDemo, SettlementsAreWorthTheirLinesAndTheBracketTableIsLeftEmpty)
{
    // Gross value of the priced lines of each valid settlement against its total.
    const QList<QVariantList> far = plant().rows(QStringLiteral(
        "SELECT A.ID_ACERTO, A.VALOR_TOTAL, SUM(CASE WHEN U.UNIDADE_COMPRA = '@' THEN LO.PESO / 15 ELSE LO.PESO END "
        "                                          * LO.VALOR_UNITARIO) AS BRUTO "
        "FROM TALVO_PEC.ACERTO A "
        "JOIN TALVO_PEC.ACERTO_LOTE AL ON AL.ID_ACERTO = A.ID_ACERTO "
        "JOIN TALVO_PEC.LOTE_ABATE_PRECO LO ON LO.ID_LOTE_ABATE = AL.ID_LOTE_ABATE "
        "LEFT JOIN TALVO_PEC.PARAM_ORDEM_COMPRA_GADO U ON U.CODIGO_EMPRESA = A.CODIGO_EMPRESA "
        "WHERE A.CANCELADO = 0 GROUP BY A.ID_ACERTO, A.VALOR_TOTAL "
        "HAVING ABS(A.VALOR_TOTAL - BRUTO) > 0.05 * BRUTO OR BRUTO <= 0"));
    // The query returns only settlements whose total is more than 5 per cent away from the gross
    // value, or whose gross is not positive. A gross of 54000 accepts totals from 51300 to 56700.
    // On failure the key of the first offender is printed.
    EXPECT_EQ(far.size(), 0) << (far.isEmpty() ? 0 : far.first().value(0).toInt());
    EXPECT_EQ(plant().scalar(QStringLiteral("SELECT COUNT(*) FROM TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA")).toInt(), 0);
    // The logo is a readable bitmap.
    const QByteArray logo = plant().scalar(QStringLiteral("SELECT LOGOTIPO FROM TALVO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1")).toByteArray();
    // "BM" is the signature that opens a BMP file. The next line goes further and has Qt decode
    // the whole image.
    EXPECT_TRUE(logo.startsWith("BM"));
    EXPECT_FALSE(QImage::fromData(logo, "BMP").isNull());
}

// Bounds the size of the default demo from both sides, so a change to the generator that makes it
// far too thin or far too slow to build is noticed.
TEST_F(DefaultDemo, AYearIsAFewHundredSettlementsAMonthAndTensOfThousandsOfRows)
{
    // Cancelled settlements are counted too. With the division by 12, the limits amount to more
    // than 1800 and fewer than 6000 rows for the demo.
    const double settlements = plant().scalar(QStringLiteral("SELECT COUNT(*) FROM TALVO_PEC.ACERTO")).toDouble();
    EXPECT_GT(settlements / 12, 150);
    EXPECT_LT(settlements / 12, 500);
    int rows = 0;
    for (const QString& schema : plantdb::schemaNames()) {
        // Each attached schema has a sqlite_master of its own, so the tables are collected schema
        // by schema and their counts added up.
        for (const QVariantList& t : plant().rows(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'").arg(schema)))
            rows += plant().scalar(QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(schema, t[0].toString())).toInt();
    }
    EXPECT_GT(rows, 10000);
    EXPECT_LT(rows, 90000);  // three companies; two stay within tens of thousands
}

// ---------------------------------------------------------------------------
// PostgreSQL: the cluster of ./dev test, or a throwaway one of this program.

// Options of the demo both backends get in the comparisons below.
plantdb::DemoOptions smallDemo()
{
    // The figures can be compared across backends only if both demos come from identical options,
    // so a change belongs here and not at one of the callers.
    plantdb::DemoOptions options;
    options.companies = 3;
    options.years = 0.25;
    options.scale = 0.5;
    options.today = kToday;
    return options;
}

// One plant database on the cluster with the small demo, built once, and the
// same demo on SQLite to compare with.
class PostgresPlant : public ::testing::Test {
protected:
    // Builds both demos once for the suite, as this is the slow part. If the cluster does not
    // start it returns with everything empty and leaves the reporting to SetUp(), which asks again
    // for each test.
    static void SetUpTestSuite()
    {
        if (!testsupport::PgCluster::shared().start().isEmpty())
            return;
        try {
            // Built with createPostgres and generateDemo, then copied.
            const plantdb::DemoOptions demo = smallDemo();
            s_database = testsupport::PgCluster::shared().createPlantDatabase(&demo);
            s_sqliteFile = scratchFile(QStringLiteral("compare.db"));
            plantdb::createSqliteDemo(s_sqliteFile, smallDemo());
        } catch (const std::exception& e) {
            // The error is kept and not thrown on, so each test can report the text from its own
            // SetUp().
            s_error = QString::fromUtf8(e.what());
        }
    }
    // Runs after the last test, when the fixtures and their connections are gone; PostgreSQL
    // refuses to drop a database that still has sessions. If no database was created there is
    // nothing to drop.
    static void TearDownTestSuite()
    {
        if (!s_database.isEmpty())
            testsupport::PgCluster::shared().dropDatabase(s_database);
    }
    void SetUp() override
    {
        RM_REQUIRE_POSTGRES(testsupport::PgCluster::shared().start());
        // Comes after the check for the cluster and before the connection is made, because without
        // a finished database there is no valid name to connect to.
        ASSERT_EQ(s_error, QString());
        m_pg = std::make_unique<PlantConnection>(testsupport::PgCluster::shared().settings(s_database));
    }
    PlantConnection& pg() { return *m_pg; }

    static inline QString s_error;
    static inline QString s_database;
    static inline QString s_sqliteFile;
    // A new session for each test. Session settings such as a role end with it, but rows written
    // to the database stay for the tests that follow, so a test must clear away what it adds.
    std::unique_ptr<PlantConnection> m_pg;
};

// Repeats the SQLite checks on the server with the same two lists. The views have to be found here
// under their schema names as well.
TEST_F(PostgresPlant, EveryTableAndColumnTheModuleNamesExists)
{
    for (const TableColumns& t : tablesTheModuleReads()) {
        for (const QString& column : t.columns) {
            EXPECT_EQ(pg().tryExec(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(column, t.table)), QString())
                << t.table << "." << column.toStdString();
        }
    }
    for (const TableColumns& v : viewsTheReportsRead()) {
        for (const QString& column : v.columns)
            EXPECT_EQ(pg().tryExec(QStringLiteral("SELECT COUNT(%1) FROM %2").arg(column, v.table)), QString())
                << v.table << "." << column.toStdString();
    }
}

// Starts from the SQLite tables and looks each one up on the server, comparing column names and
// their order but not their types. A table that exists only on the server is not noticed.
TEST_F(PostgresPlant, TablesHaveTheSameColumnsAsOnSqlite)
{
    PlantConnection sqlite(s_sqliteFile);
    for (const QString& schema : plantdb::schemaNames()) {
        // Leaves out SQLite's internal tables, which have no counterpart on the server.
        for (const QVariantList& t : sqlite.rows(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                                                "ORDER BY name").arg(schema))) {
            QStringList sqliteColumns;
            for (const QVariantList& c : sqlite.rows(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, t[0].toString())))
                sqliteColumns << c[1].toString().toLower();
            QStringList pgColumns;
            // The server's catalogue holds the names folded to lower case, so the table name is
            // passed in lower case and the SQLite names were lowered to match.
            for (const QVariantList& c : pg().rows(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                                                  "WHERE table_schema = ? AND table_name = ? ORDER BY ordinal_position"),
                                                   {schema, t[0].toString().toLower()}))
                pgColumns << c[0].toString();
            // The server keys each connection's host parameters by a column;
            // an embedded plant keeps them in a temporary table per connection.
            if (schema == QLatin1String("talvo") && t[0].toString().compare(QLatin1String("talvo_session"), Qt::CaseInsensitive) == 0)
                pgColumns.removeAll(QStringLiteral("sessao"));
            EXPECT_EQ(pgColumns, sqliteColumns) << schema.toStdString() << "." << t[0].toString().toStdString();
        }
    }
}

// Runs the same aggregate queries on both backends, company by company, so that a view whose two
// versions have drifted apart shows up as a different sum.
TEST_F(PostgresPlant, DemoAndViewsGiveTheSameFiguresAsOnSqlite)
{
    // Amounts arrive as the decimals they were meant to be, not as binary noise.
    EXPECT_EQ(pg().scalar(QStringLiteral("SELECT COUNT(*) FROM talvo_pec.LOTE_ABATE_PRECO "
                                         "WHERE VALOR_UNITARIO <> ROUND(VALOR_UNITARIO, 2) OR PESO <> ROUND(PESO, 1)")).toInt(), 0);
    EXPECT_EQ(pg().scalar(QStringLiteral("SELECT COUNT(*) FROM talvo_pec.ACERTO WHERE VALOR_TOTAL <> ROUND(VALOR_TOTAL, 2)")).toInt(), 0);

    PlantConnection sqlite(s_sqliteFile);
    // COUNT(*) has to stay first in each list, because the loop reads the number of rows from it.
    // Counting a column next to its sum also checks that NULLs fall on as many rows on both sides.
    const QList<QPair<QString, QString>> sums = {
        {"TALVO_PEC.V_RELACAO_ABATE_ANALITICO",
         "COUNT(*), SUM(QUANTIDADE), SUM(PESO), SUM(VALOR_UNITARIO), SUM(VALOR_COMPRA_BRUTO), SUM(VALOR_COMPRA), "
         "SUM(VALOR_ICMS), SUM(VALOR_FRETE), SUM(COMISSAO), SUM(PRAZO), SUM(TOTAL), SUM(VALOR_CABECA), "
         "SUM(VALOR_ARROBA), SUM(VALOR_KG), SUM(CODIGO_CIDADE), COUNT(ASSESSOR), SUM(CASE WHEN RASTREADO = 'S' THEN 1 ELSE 0 END)"},
        {"TALVO_PEC.V_RELACAO_MATERIAPRIMA",
         "COUNT(*), SUM(QTDE_NOTA), SUM(PESO_NOTA), SUM(QTDE_RECEPCAO), SUM(PESO_RECEPCAO), SUM(VALOR_UNITARIO), "
         "SUM(PRAZO_MEDIO), COUNT(PRAZO_MEDIO)"},
        {"TALVO_PEC.V_RELACAO_MATPRIMA_ANALITICO",
         "COUNT(*), SUM(VALOR_TOTAL), SUM(VALOR_ICMS), SUM(FRETE), SUM(PRAZO_MEDIO), SUM(NUMERO_NOTA_ENTRADA)"},
    };
    for (const auto& [view, columns] : sums) {
        for (int company = 1; company <= 3; ++company) {
            const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE CODIGO_EMPRESA = ?").arg(columns, view);
            const QVariantList expected = sqlite.rows(sql, {company}).value(0);
            const QVariantList actual = pg().rows(sql, {company}).value(0);
            ASSERT_EQ(actual.size(), expected.size());
            // The tolerance grows with the number of rows: a cent for each, so 200 rows may differ
            // by 2.00 in a sum.
            const double rows = expected.value(0).toDouble();
            EXPECT_GT(rows, 0) << view.toStdString();
            for (int i = 0; i < expected.size(); ++i) {
                // cent roundings may fall apart on a few rows between binary and decimal arithmetic
                EXPECT_NEAR(actual[i].toDouble(), expected[i].toDouble(), 0.01 * rows)
                    << view.toStdString() << " column " << i << " company " << company;
            }
        }
    }
}

// Calls the server's routines one after another on a single session. The order matters for the
// company: it is NULL on a new connection, and the value set afterwards has to be returned by the
// next call.
TEST_F(PostgresPlant, RoutinesAnswerAsThePlantPackagesDo)
{
    EXPECT_TRUE(pg().scalar(QStringLiteral("SELECT talvo.pkg_talvo_get_empresa()")).isNull());
    pg().exec(QStringLiteral("SELECT talvo.pkg_talvo_set_empresa(2)"));
    EXPECT_EQ(pg().scalar(QStringLiteral("SELECT talvo.pkg_talvo_get_empresa()")).toInt(), 2);
    pg().exec(QStringLiteral("SELECT talvo.set_nls_parameters()"));

    EXPECT_EQ(pg().scalar(QStringLiteral("SELECT talvo_pec.pkg_param_ordem_compra_gado_unidade_compra(1)")).toString(), "@");
    EXPECT_EQ(pg().scalar(QStringLiteral("SELECT talvo_pec.pkg_param_ordem_compra_gado_unidade_compra(2)")).toString(), "KG");
    // Company 3 has no purchase unit in the demo, and the function has to answer NULL instead of
    // failing.
    EXPECT_TRUE(pg().scalar(QStringLiteral("SELECT talvo_pec.pkg_param_ordem_compra_gado_unidade_compra(3)")).isNull());
    EXPECT_EQ(pg().scalar(QStringLiteral("SELECT talvo_pec.pkg_acerto_valor_total_acerto(7)")).toDouble(),
              pg().scalar(QStringLiteral("SELECT VALOR_TOTAL FROM talvo_pec.ACERTO WHERE ID_ACERTO = 7")).toDouble());

    const QString duplicate = pg().tryExec(QStringLiteral(
        "INSERT INTO TALVO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'X')"));
    ASSERT_NE(duplicate, QString());
    // Passes the server's real error text back to the server's own translation function, the
    // counterpart of messageFor() on SQLite.
    EXPECT_TRUE(pg().scalar(QStringLiteral("SELECT talvo.pkg_erro_mensagem_erro(?)"), {duplicate})
                    .toString().startsWith(QStringLiteral("Registro já cadastrado")));

    // The clock, shifted by the configured offset.
    const QDateTime before = pg().scalar(QStringLiteral("SELECT talvo.sysdate_servidor()")).toDateTime();
    // An offset of -7200 seconds sets the reported clock back two hours, so the span from the
    // shifted reading to the earlier one is about +7200. The 5 seconds of tolerance below cover
    // the time that passes between the two reads.
    pg().exec(QStringLiteral("INSERT INTO talvo.talvo_config (nome, valor) VALUES ('SYSDATE_OFFSET_SECONDS', '-7200')"));
    const QDateTime shifted = pg().scalar(QStringLiteral("SELECT talvo.sysdate_servidor()")).toDateTime();
    // The database is shared by the suite, so the offset has to go again or later tests would run
    // with a shifted clock.
    pg().exec(QStringLiteral("DELETE FROM talvo.talvo_config"));
    EXPECT_NEAR(shifted.secsTo(before), 7200, 5);
    // The routine returns whole seconds, like Oracle's SYSDATE.
    EXPECT_EQ(before.time().msec(), 0);
}

// The first routine copies the pending rows into the report table, three in this demo, and the
// second empties the pending table. Only the report table is cleared at the end; the pending rows
// stay gone for the rest of the suite.
TEST_F(PostgresPlant, InconsistenciesAreRecordedThenCleared)
{
    pg().exec(QStringLiteral("SELECT talvo_fis.pkg_inconsistencia_contabil_grava_inconsistencia()"));
    EXPECT_EQ(pg().scalar(QStringLiteral("SELECT COUNT(*) FROM talvo_fis.inconsistencia_contabilizacao")).toInt(), 3);
    pg().exec(QStringLiteral("SELECT talvo_fis.pkg_inconsistencia_contabil_zera_inconsistencia()"));
    EXPECT_EQ(pg().scalar(QStringLiteral("SELECT COUNT(*) FROM talvo_fis.inconsistencia_pendente")).toInt(), 0);
    pg().exec(QStringLiteral("DELETE FROM talvo_fis.inconsistencia_contabilizacao"));
}

TEST_F(PostgresPlant, TheModulesRoleReadsAndKeepsBracketsButCannotChangeRegisters)
{
    // From here on the session has only the rights of this role, so each statement up to RESET
    // ROLE also tests a grant.
    pg().exec(QStringLiteral("SET ROLE talvo_user"));
    EXPECT_GT(pg().scalar(QStringLiteral("SELECT COUNT(*) FROM TALVO_PEC.V_RELACAO_ABATE_ANALITICO")).toInt(), 0);
    EXPECT_EQ(pg().scalar(QStringLiteral("SELECT DUMMY FROM dual")).toString(), QStringLiteral("X"));
    const QString insert = QStringLiteral(
        "INSERT INTO TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA (DESCRICAO, VALOR_INICIAL, VALOR_FINAL) VALUES (?, 0, 0)");
    // 30 characters with one accented letter, so 31 bytes in UTF-8: the server too has to count
    // characters. The next insert has 31 characters and must fail on the length rule, with the
    // message the user is meant to see.
    EXPECT_EQ(pg().tryExec(insert, {QStringLiteral("À Vista").leftJustified(30, QLatin1Char('.'))}), QString());
    const QString tooLong = pg().tryExec(insert, {QString(31, QLatin1Char('x'))});
    EXPECT_EQ(pg().scalar(QStringLiteral("SELECT talvo.pkg_erro_mensagem_erro(?)"), {tooLong}).toString(),
              QStringLiteral("A descrição da faixa de prazo aceita no máximo 30 caracteres."));
    pg().exec(QStringLiteral("DELETE FROM TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA"));
    pg().exec(QStringLiteral("INSERT INTO talvo.talvo_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)"));
    // The asterisks are ordinary characters to LIKE; only the closing percent sign is a wildcard.
    // Together with the insert above it shows that the role may both write and delete session
    // rows.
    pg().exec(QStringLiteral("DELETE FROM talvo.talvo_session WHERE name LIKE '*BDE*%'"));
    // The role may read the company register but not change it, so an error is the expected
    // outcome here.
    EXPECT_NE(pg().tryExec(QStringLiteral("UPDATE TALVO_FIS.EMPRESA SET RAZAO_SOCIAL = 'X'")), QString());
    pg().exec(QStringLiteral("RESET ROLE"));
}

// Takes the number of settlements before and after the refused call. The exception alone would not
// show that the existing plant was left standing.
TEST_F(PostgresPlant, CreatingOverAnExistingPlantFailsAndDropsNothing)
{
    const int settlements = pg().scalar(QStringLiteral("SELECT COUNT(*) FROM talvo_pec.ACERTO")).toInt();
    EXPECT_THROW(plantdb::createPostgres(pg().db()), plantdb::PlantDbError);
    EXPECT_EQ(pg().scalar(QStringLiteral("SELECT COUNT(*) FROM talvo_pec.ACERTO")).toInt(), settlements);
}

} // namespace
