// Portuguese names in the three lookup dialogs, on SQLite and on PostgreSQL:
// a search finds the names whatever their case and accents in either case
// mode, exactly as typed in the exact mode, takes every typed character for
// itself, and both backends answer alike; names sort in Brazilian order.
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "lookup/LookupGrid.h"
#include "platform/app/Dialogs.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/SearchKey.h"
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

// Runs typed searches through the three dialogs against a supplier table seeded from kRows, and
// compares the codes found with fixed expectations, once per backend. The fixture builds the table
// before each test, on SQLite or in a PostgreSQL database of its own. A dialog's Open blocks in a
// modal loop, so whileShown must queue the typing and clicking before Open is called. The steps
// type through typeInto and read the grid back through codes. The remaining tests ask the database
// directly about case change, search key and sort order.
const QString kList = QStringLiteral("SELECT codigo AS \"Código\", nome AS \"Razão Social\" FROM fornecedor_teste");

// Suppliers as the plant writes them: upper case, mixed case, every accent a
// Brazilian name brings.
const char* const kRows[] = {
    "(1, 'AGROPECUÁRIA ALMEIDA LTDA')", "(2, 'Agropecuária Alvorada')", "(3, 'AÇOUGUE SÃO JOÃO')",
    "(4, 'José Conceição')",            "(5, 'COOPERATIVA COLÔNIA')",   "(6, 'Müller & Filhos')",
    "(7, 'AGROPECUARIA ALMEIDA')",      "(8, 'abatedouro coxim')",      "(9, 'ABATEDOURO COXIM')",
    "(10, 'LOJA 100% CARNE')",          "(11, 'CASA_NOVA')",            "(12, 'DEPÓSITO C:\\')",
    "(13, 'BÚFALA DO SUL')",
};

enum class Backend { Sqlite, Postgres };

// gtest appends this to the test name, as in
// Backends/AccentSearch.NamesSortInBrazilianOrder/Postgres, so it must be unique per value and
// hold no spaces or punctuation.
std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// Goes through key events instead of setText, so the field sees real typing. An empty text just
// leaves the field cleared.
void typeInto(QLineEdit* edit, const QString& text)
{
    // The dialogs are reused from case to case; selecting everything lets one Delete remove what
    // the previous case typed.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // The key code comes from the upper-case letter, as Qt's key constants do, while the text
    // carries the character as typed: "é" is sent with the code of "É" but enters the field as
    // "é".
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

// Reads the first grid column of every row as text. The sort makes the result independent of the
// grid's order, and it is a text sort, so "13" would come before "2" and expected lists must
// follow that order.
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
    // A zero timer fires only once an event loop runs, which here is the one inside Open. The
    // steps are copied because whileShown has returned by then, and the dialog as context drops
    // the timer if the dialog dies first.
    QTimer::singleShot(0, &dialog, [&dialog, steps] {
        steps();
        // A search may already have closed the dialog by itself; rejecting it then would come on
        // top of its own result.
        if (dialog.isVisible())
            dialog.reject();
    });
}

// "Data_Base" over a fresh database of the backend with the supplier table.
class AccentSearch : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // From here on m_sqlite being set or not is what tells database() which backend is in use.
        if (GetParam() == Backend::Sqlite) {
            m_sqlite = std::make_unique<testsupport::TestDatabase>();
        } else {
            RM_REQUIRE_POSTGRES(PgCluster::shared().start());
            m_pgName = PgCluster::shared().createPlantDatabase();
            m_pg = std::make_unique<tdb::Database>(QStringLiteral("Data_Base"));
            m_pg->setConnectionSettings(PgCluster::shared().settings(m_pgName));
        }
        exec("CREATE TABLE fornecedor_teste (codigo INTEGER, nome VARCHAR(60))");
        // The rows are UTF-8 bytes in the source, so they are decoded explicitly before they join
        // the statement.
        for (const char* row : kRows)
            exec(QStringLiteral("INSERT INTO fornecedor_teste VALUES ") + QString::fromUtf8(row));
    }
    // The connection has to go before the database is dropped, since PostgreSQL refuses to drop
    // one that still has sessions. The name stays empty on SQLite, where there is nothing to drop.
    void TearDown() override
    {
        m_sqlite.reset();
        m_pg.reset();
        if (!m_pgName.isEmpty())
            PgCluster::shared().dropDatabase(m_pgName);
    }

    // Valid only after SetUp has created one of the two; without m_sqlite it dereferences m_pg
    // unchecked.
    tdb::Database& database() { return m_sqlite ? m_sqlite->database() : *m_pg; }

    // Throws instead of returning a status, so a failed CREATE or INSERT ends the test at once
    // rather than letting it search an incomplete table.
    void exec(const QString& sql)
    {
        QSqlQuery q(database().connection());
        if (!q.exec(sql))
            throw tdb::DatabaseError(q.lastError().text() + QStringLiteral(" in: ") + sql);
    }

    // Gives the first column of the first row, so the statement must yield a row; the callers
    // ensure that with codigo = 1.
    QVariant scalar(const QString& sql)
    {
        tdb::Query q;
        q.setSql(sql);
        q.open();
        return q.field(0).value();
    }

    // Answers OK to whatever message a dialog raises, so no test waits for a user.
    tapp::ScriptedDialogs scripted{[](const tapp::DialogRequest&) { return tapp::mbOK; }};

private:
    std::unique_ptr<testsupport::TestDatabase> m_sqlite;
    std::unique_ptr<tdb::Database> m_pg;
    QString m_pgName;
};

// SQLite's built-in upper and lower change only ASCII letters, so the accented ones are the
// telling part on that backend. NULL must stay NULL and not turn into an empty text.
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
    // In the text order that codes produces; an empty list means that no row may match.
    QStringList found;
};

const std::vector<ColumnCase>& columnCases()
{
    // Modes 0 and 1 ignore accents and case: "agropecuária alm" finds row 1 and also the
    // unaccented row 7. Mode 2 compares exactly, so "AGROPECUARIA" finds 7 alone and "Búfala"
    // misses "BÚFALA DO SUL". A lone "%" at the start in mode 2 finds nothing, where a live
    // wildcard would find all rows.
    static const std::vector<ColumnCase> cases = {
        {"agropecuária alm", "Iniciado", 0, {"1", "7"}},
        {"agropecuaria", "Iniciado", 0, {"1", "2", "7"}},
        {"AGROPECUÁRIA", "Iniciado", 1, {"1", "2", "7"}},
        {"acougue sao", "Iniciado", 0, {"3"}},
        {"SAO", "Contendo", 0, {"3"}},
        {"sao", "Contendo", 1, {"3"}},
        {"São", "Contendo", 0, {"3"}},
        {"conceicao", "Finalizado", 0, {"4"}},
        {"JOSÉ", "Contendo", 1, {"4"}},
        {"colonia", "Contendo", 0, {"5"}},
        {"muller", "Iniciado", 0, {"6"}},
        {"bufa", "Iniciado", 0, {"13"}},
        {"BÚFA", "Iniciado", 1, {"13"}},
        {"abatedouro coxim", "Iniciado", 0, {"8", "9"}},
        {"Agropecuária", "Iniciado", 2, {"2"}},
        {"AGROPECUARIA", "Iniciado", 2, {"7"}},
        {"abatedouro coxim", "Iniciado", 2, {"8"}},
        {"Búfala", "Contendo", 2, {}},
        // Typed wildcards and the escape character stand for themselves.
        {"%", "Contendo", 0, {"10"}},
        {"_", "Contendo", 1, {"11"}},
        {"\\", "Finalizado", 0, {"12"}},
        {"C:\\", "Finalizado", 2, {"12"}},
        {"%", "Iniciado", 2, {}},
    };
    return cases;
}

// A mode other than 0 or 1 selects the exact button.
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
            // Has to be read inside the steps: once they end, whileShown rejects an open dialog,
            // and after Open both outcomes look alike.
            closedByItself = !dlg.isVisible();
            if (!closedByItself)
                found = codes(dlg.DBGrid1);
        });
        const QVariant result = dlg.Open(kList, 1, 2, 1, pgWordSearch, QString());
        // This dialog takes a single match without asking, so its code comes back from Open. With
        // no match or several it stays open, and the grid is compared instead.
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
    // One Open serves all the cases, because this dialog stays open even on a single match. Each
    // case therefore sets operator, mode and text anew, or it would inherit those of the case
    // before.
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
    // Only case is ignored here, not accents: "agropecuária" finds rows 1 and 2 but not 7,
    // "AGROPECUARIA ALMEIDA". "ção" is found at the end of "José Conceição", so the match is not
    // tied to the start of the name.
    const std::vector<Case> cases = {
        {"agropecuária", {"1", "2"}}, {"são joão", {"3"}}, {"ção", {"4"}}, {"colônia", {"5"}}, {"müller", {"6"}},
    };
    TF_PesquisaGlobal dlg;
    // The column side is upper-cased by the statement, so the dialog must supply :WordSearch in
    // upper case too, accented letters included.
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

// The server's search key and the embedded one are two copies of one
// table; every character up to the end of Latin Extended-B must come out
// the same on both, or the backends find different rows.
TEST_P(AccentSearch, TheSearchKeyIsOneTableOnBothBackends)
{
    QString all;
    // Runs from the space to U+024F, 560 characters in one string.
    for (char16_t c = 0x20; c < 0x250; ++c)
        all += QChar(c);
    tdb::Query q;
    // The text is bound as a parameter, so the quote and backslash within the range need no
    // escaping.
    q.setSql(QStringLiteral("SELECT ") + database().dialect().searchKey(QStringLiteral(":T"))
             + QStringLiteral(" FROM fornecedor_teste WHERE codigo = 1"));
    q.setParam(QStringLiteral("T"), all);
    q.open();
    const QString onServer = q.field(0).value().toString();
    const QString here = tdb::searchKey(all);
    // The key must give one character for each one put in; the loop below compares by position and
    // would read past the end of a shorter result.
    ASSERT_EQ(all.size(), onServer.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        EXPECT_EQ(here.at(i), onServer.at(i)) << "U+" << QString::number(all.at(i).unicode(), 16).toStdString();
    // Agreement alone would also hold if both tables were wrong in the same way, so one known
    // result is pinned as well.
    EXPECT_EQ(QString("SAO JOAO BUFALA"), tdb::searchKey("São João búfala"));
}

// Names in the order a Brazilian reads them, the same on both backends:
// accents and case count only between otherwise equal names.
TEST_P(AccentSearch, NamesSortInBrazilianOrder)
{
    // "Álvares" precedes "ALVES" because a comes before e in the fourth letter, whatever the
    // accent on the first. The two "abatedouro coxim" differ only in case, and there lower case
    // goes first.
    const QStringList ordered = {"<Todos>",       "ABATEDOURO CÁCERES", "abatedouro coxim", "ABATEDOURO COXIM",
                                 "ABATEDOURO CUIABÁ", "Álvares",        "ALVES",            "Éden",
                                 "EDUARDO",       "ÉVORA",              "João",             "JOSÉ"};
    exec("CREATE TABLE nomes_teste (nome VARCHAR(60))");
    // Inserted last to first, so rows read back in insertion order cannot pass for sorted ones.
    for (int i = ordered.size() - 1; i >= 0; --i)
        exec(QStringLiteral("INSERT INTO nomes_teste VALUES ('%1')").arg(ordered.at(i)));
    tdb::Query q;
    q.setSql(QStringLiteral("SELECT nome FROM nomes_teste ORDER BY ") + database().dialect().nameOrder("nome"));
    q.open();
    QStringList got;
    for (int r = 0; r < q.rowCount(); ++r)
        got << q.value(r, 0).toString();
    EXPECT_EQ(ordered, got);
}

INSTANTIATE_TEST_SUITE_P(Backends, AccentSearch, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

} // namespace
