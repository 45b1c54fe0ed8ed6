// Portuguese names in the three lookup dialogs, on SQLite and on PostgreSQL:
// a search typed in lower case with accents finds the names the database
// keeps in upper or mixed case, in each case mode.
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/LookupGrid.h"
#include "platform/app/Dialogs.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "support/PgCluster.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::PgCluster;

namespace {

const QString kList = QStringLiteral("SELECT codigo AS \"Código\", nome AS \"Razão Social\" FROM fornecedor_teste");

// Suppliers as the plant writes them: upper case, mixed case, every accent a
// Brazilian name brings.
const char* const kRows[] = {
    "(1, 'AGROPECUÁRIA ALMEIDA LTDA')", "(2, 'Agropecuária Alvorada')", "(3, 'AÇOUGUE SÃO JOÃO')",
    "(4, 'José Conceição')",            "(5, 'COOPERATIVA COLÔNIA')",   "(6, 'Müller & Filhos')",
    "(7, 'AGROPECUARIA ALMEIDA')",
};

enum class Backend { Sqlite, Postgres };

std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

QStringList codes(const LookupGrid* grid)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, 0).data().toString();
    out.sort();
    return out;
}

// Runs the steps inside the dialog's modal loop; whatever is left open is
// cancelled, so a failure cannot hang the program.
void whileShown(QDialog& dialog, std::function<void()> steps)
{
    QTimer::singleShot(0, &dialog, [&dialog, steps] {
        steps();
        if (dialog.isVisible())
            dialog.reject();
    });
}

// "Data_Base" over a fresh database of the backend with the supplier table.
class AccentSearch : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (GetParam() == Backend::Sqlite) {
            m_sqlite = std::make_unique<testsupport::TestDatabase>();
        } else {
            RM_REQUIRE_POSTGRES(PgCluster::shared().start());
            m_pgName = PgCluster::shared().createDatabase();
            m_pg = std::make_unique<tdb::Database>(QStringLiteral("Data_Base"));
            m_pg->setConnectionSettings(PgCluster::shared().settings(m_pgName));
        }
        exec("CREATE TABLE fornecedor_teste (codigo INTEGER, nome VARCHAR(60))");
        for (const char* row : kRows)
            exec(QStringLiteral("INSERT INTO fornecedor_teste VALUES ") + QString::fromUtf8(row));
    }
    void TearDown() override
    {
        m_sqlite.reset();
        m_pg.reset();
        if (!m_pgName.isEmpty())
            PgCluster::shared().dropDatabase(m_pgName);
    }

    tdb::Database& database() { return m_sqlite ? m_sqlite->database() : *m_pg; }

    void exec(const QString& sql)
    {
        QSqlQuery q(database().connection());
        if (!q.exec(sql))
            throw tdb::DatabaseError(q.lastError().text() + QStringLiteral(" in: ") + sql);
    }

    QVariant scalar(const QString& sql)
    {
        tdb::Query q;
        q.setSql(sql);
        q.open();
        return q.field(0).value();
    }

    tapp::ScriptedDialogs scripted{[](const tapp::DialogRequest&) { return tapp::mbOK; }};

private:
    std::unique_ptr<testsupport::TestDatabase> m_sqlite;
    std::unique_ptr<tdb::Database> m_pg;
    QString m_pgName;
};

TEST_P(AccentSearch, TheDatabaseChangesTheCaseOfAccentedLetters)
{
    EXPECT_EQ(QVariant("AGROPECUÁRIA Ç Ã É Ô Ü"), scalar("SELECT upper('agropecuária ç ã é ô ü') FROM fornecedor_teste WHERE codigo = 1"));
    EXPECT_EQ(QVariant("agropecuária ç ã é ô ü"), scalar("SELECT lower('AGROPECUÁRIA Ç Ã É Ô Ü') FROM fornecedor_teste WHERE codigo = 1"));
    EXPECT_TRUE(scalar("SELECT upper(NULL) FROM fornecedor_teste WHERE codigo = 1").isNull());
}

// Typed value, operator, case mode -> the codes found.
struct ColumnCase {
    QString typed;
    QString operatorWord;
    int caseMode;  // 0 Maiúsculas, 1 Minúsculas, 2 Idêntico
    QStringList found;
};

const std::vector<ColumnCase>& columnCases()
{
    static const std::vector<ColumnCase> cases = {
        {"agropecuária alm", "Iniciado", 0, {"1"}},
        {"agropecuária", "Iniciado", 0, {"1", "2"}},
        {"AGROPECUÁRIA", "Iniciado", 1, {"1", "2"}},
        {"açougue são", "Iniciado", 0, {"3"}},
        {"conceição", "Finalizado", 0, {"4"}},
        {"JOSÉ", "Contendo", 1, {"4"}},
        {"colônia", "Contendo", 0, {"5"}},
        {"müller", "Iniciado", 0, {"6"}},
        {"Agropecuária", "Iniciado", 2, {"2"}},
        {"agropecuaria", "Iniciado", 0, {"7"}},
    };
    return cases;
}

QRadioButton* modeButton(ColumnLookupDialog& dlg, int mode)
{
    return mode == 0 ? dlg.RadioMaiuscula : mode == 1 ? dlg.RadioMinuscula : dlg.RadioIdentico;
}

TEST_P(AccentSearch, PesquisaGlobal5FindsAccentedNamesInEveryCaseMode)
{
    TF_PesquisaGlobal5 dlg;
    for (const ColumnCase& c : columnCases()) {
        SCOPED_TRACE((c.operatorWord + " " + c.typed).toStdString());
        QStringList found;
        bool closedByItself = false;
        whileShown(dlg, [&] {
            dlg.ComboBox2->setCurrentText(c.operatorWord);
            QTest::mouseClick(modeButton(dlg, c.caseMode), Qt::LeftButton);
            typeInto(dlg.Word_Search, c.typed);
            QTest::mouseClick(dlg.B_Localiza, Qt::LeftButton);
            closedByItself = !dlg.isVisible();
            if (!closedByItself)
                found = codes(dlg.DBGrid1);
        });
        const QVariant result = dlg.Open(kList, 1, 2, 1, pgWordSearch, QString());
        if (c.found.size() == 1) {
            EXPECT_TRUE(closedByItself) << "one row is taken at once";
            EXPECT_EQ(c.found.first(), result.toString());
        } else {
            EXPECT_FALSE(closedByItself);
            EXPECT_EQ(c.found, found);
        }
    }
}

TEST_P(AccentSearch, PesquisaGlobal2FindsAccentedNamesInEveryCaseMode)
{
    TF_PesquisaGlobal2 dlg;
    whileShown(dlg, [&] {
        for (const ColumnCase& c : columnCases()) {
            SCOPED_TRACE((c.operatorWord + " " + c.typed).toStdString());
            dlg.ComboBox2->setCurrentText(c.operatorWord);
            QTest::mouseClick(modeButton(dlg, c.caseMode), Qt::LeftButton);
            typeInto(dlg.Word_Search, c.typed);
            QTest::mouseClick(dlg.B_Pesquisa, Qt::LeftButton);
            EXPECT_EQ(c.found, codes(dlg.DBGrid1));
        }
    });
    dlg.Open(kList, 1, 2, 1, pgWordSearch);
}

TEST_P(AccentSearch, PesquisaGlobalFeedsAnUpperCasePatternWithAccents)
{
    struct Case {
        QString typed;
        QStringList found;
    };
    const std::vector<Case> cases = {
        {"agropecuária", {"1", "2"}}, {"são joão", {"3"}}, {"ção", {"4"}}, {"colônia", {"5"}}, {"müller", {"6"}},
    };
    TF_PesquisaGlobal dlg;
    dlg.Query->setSql(QStringList{"SELECT codigo AS \"Código\", nome AS \"Razão Social\"", "FROM fornecedor_teste",
                                  "WHERE Upper(nome) LIKE :WordSearch"});
    dlg.WordSearch = true;
    whileShown(dlg, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            typeInto(dlg.Word_Search, c.typed);
            QTest::mouseClick(dlg.B_Pesquisa, Qt::LeftButton);
            EXPECT_EQ(c.found, codes(dlg.DBGrid1));
        }
    });
    dlg.Open();
}

INSTANTIATE_TEST_SUITE_P(Backends, AccentSearch, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

} // namespace
