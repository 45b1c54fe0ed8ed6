// The module's life over the embedded plant database: start block and LibExit,
// DBSync with the host's parameter rows, the server-clock check, the shared
// database routines and the error window.
#include "data/DatabaseRoutines.h"
#include "data/U_Datamodule_Library.h"
#include "errors/U_Erro.h"
#include "main/TestMain.h"
#include "module/Module.h"
#include "plantdb/PlantDb.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/app/FormatSettings.h"
#include "platform/db/Dialect.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/lang/LangDispatcher.h"
#include "support/SqliteTrail.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the module the way a host program does and checks what it leaves in the database, in its
// global objects and on screen. The plant file is created on first use and shared by the tests, so
// SetUp empties the session, configuration and company tables, and only then runs StartBlock. Most
// tests next call DBSync with the host's handle, which puts the module's Database1 on the host's
// connection; a few let it open its own. Windows that block are operated from zero timers queued
// before the call that opens them, and message boxes are answered by a scripted responder.
QString plantFile()
{
    static QString file;
    if (file.isEmpty()) {
        file = QDir(testmain::scratchDir()).filePath(QStringLiteral("modulo.db"));
        plantdb::createSqlite(file);
    }
    return file;
}

// A host's own connection plus the module's objects over the same plant file.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both variables are in place before StartBlock creates the module's objects. The second
        // one names the file the host opens too, so a connection of the module's own sees the same
        // rows.
        qputenv("RMREPORT_SETTINGS", QFile::encodeName(QDir(testmain::scratchDir()).filePath(QStringLiteral("none.ini"))));
        qputenv("RMREPORT_DB_FILE", QFile::encodeName(plantFile()));
        // The helpers below find this connection by the name "HostDb", so the two must stay equal.
        host = std::make_unique<tdb::Database>(QStringLiteral("HostDb"));
        tdb::ConnectionSettings s;
        s.file = plantFile();
        s.user = QStringLiteral("joao");
        host->setConnectionSettings(s);
        host->open();
        exec(QStringLiteral("delete from talvo.talvo_session"));
        exec(QStringLiteral("delete from talvo.talvo_config"));
        exec(QStringLiteral("delete from talvo_fis.empresa"));
        // Comes last, so the module starts on emptied tables.
        rmmodule::StartBlock();
    }

    // LibExit frees the module's objects while the host connection still exists, because after
    // DBSync Database1 works on a handle that belongs to the host.
    void TearDown() override
    {
        tapp::Dialogs::instance().clearResponder();
        rmmodule::LibExit();
        host.reset();
    }

    // Runs a statement on the host's connection, binding the values to the ? marks in order. A
    // failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
    // on.
    void exec(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q(host->connection());
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (const QVariant& b : binds)
            q.addBindValue(b);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // Gives -1 when the statement fails or yields no row, so an error cannot pass for a count of
    // zero.
    int count(const QString& sql)
    {
        QSqlQuery q(host->connection());
        EXPECT_TRUE(q.exec(sql));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // As the host writes them: through its connection's own rows.
    void addSessionRow(const QString& name, const QString& value, double order)
    {
        tdb::Query q(QStringLiteral("HostDb"));
        q.setSql(QStringLiteral("insert into talvo.talvo_session(name, c_value, n_value) values (:n, :v, :o)"));
        q.setParam(QStringLiteral("n"), name);
        q.setParam(QStringLiteral("v"), value);
        // DBSync takes the rows by ascending n_value, so this number and not the order of
        // insertion decides their place.
        q.setParam(QStringLiteral("o"), order);
        q.execSql();
    }

    // The host connection's own parameter rows.
    int sessionRows(const QString& where = QString())
    {
        // The condition is appended as it stands, so the caller passes it with its own "where";
        // left out, all rows are counted.
        tdb::Query q(QStringLiteral("HostDb"));
        q.setSql(QStringLiteral("select count(*) N from talvo.talvo_session ") + where);
        q.open();
        return static_cast<int>(q.fieldByName(QStringLiteral("N")).AsInteger());
    }

    // The dialect writes the procedure call in the form its backend understands. The company is
    // set for the host's connection, so the module sees it once DBSync has adopted that
    // connection.
    void setCompany(int code)
    {
        tdb::Query q(QStringLiteral("HostDb"));
        q.setSql(host->dialect().procedure(QStringLiteral("TALVO.PKG_TALVO.SET_EMPRESA"), {QStringLiteral(":e")}));
        q.setParam(QStringLiteral("e"), code);
        q.execSql();
    }

    std::unique_ptr<tdb::Database> host;
};

} // namespace

TEST_F(ModuleTest, StartBlockAndLibExitKeepTheirOrder)
{
    // SetUp has already started the module; ending it first lets the test record one whole cycle
    // from nothing.
    rmmodule::LibExit();
    // The trace keeps growing over the life of the process, so the position is noted here and only
    // the later entries are compared.
    const int before = rmmodule::lifecycleTrace().size();
    rmmodule::StartBlock();
    EXPECT_NE(F_Erro, nullptr);
    EXPECT_NE(DataModule_Library, nullptr);
    EXPECT_EQ(tapp::FormatSettings::process().shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    rmmodule::LibExit();
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    const QStringList trace = rmmodule::lifecycleTrace().mid(before);
    // The field map is created first and freed last, around everything else; the other objects are
    // freed in the order they were created, not in reverse.
    EXPECT_EQ(trace, (QStringList{QStringLiteral("create field map"), QStringLiteral("create F_PesquisaGlobal"),
                                  QStringLiteral("create F_PesquisaGlobal2"), QStringLiteral("create F_PesquisaGlobal5"),
                                  QStringLiteral("create F_Erro"), QStringLiteral("create DataModule_Library"),
                                  QStringLiteral("free F_PesquisaGlobal"), QStringLiteral("free F_PesquisaGlobal2"),
                                  QStringLiteral("free F_PesquisaGlobal5"), QStringLiteral("free F_Erro"),
                                  QStringLiteral("free DataModule_Library"), QStringLiteral("free field map")}));
    // TearDown calls LibExit again, so the module has to be running when the test ends.
    rmmodule::StartBlock();
}

TEST_F(ModuleTest, DBSyncTakesTheHostRowsInOrderAndConsumesThem)
{
    // The rows go in as 2, 1, 3, 4, so LANGUAGE must come out ahead of the first USER.
    addSessionRow(QStringLiteral("*BDE*USER"), QStringLiteral("x"), 2);
    addSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    // Each "*BDE*" is removed from the name, not just the leading one, which turns this into "AB";
    // the empty value still gives an entry, "AB=".
    addSessionRow(QStringLiteral("*BDE*A*BDE*B"), QStringLiteral(""), 3);
    addSessionRow(QStringLiteral("*BDE*USER"), QStringLiteral("y"), 4);
    // Lacks the prefix, so it must neither reach the parameters nor be deleted; it is the one row
    // left at the end.
    addSessionRow(QStringLiteral("OTHER"), QStringLiteral("kept"), 0);
    rmmodule::DBSync(host->handle());
    tdb::Database* db = DataModule_Library->Database1;
    EXPECT_EQ(db->state(), tdb::Database::State::Adopted);
    EXPECT_EQ(db->params(), (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("USER=x"), QStringLiteral("AB="),
                                         QStringLiteral("USER=y")}));
    // Lookup ignores case, and of two entries with the same name the first wins: "x" and not "y".
    EXPECT_EQ(db->param(QStringLiteral("user")), QStringLiteral("x"));
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 3);
    EXPECT_EQ(sessionRows(QStringLiteral("where name like '*BDE*%'")), 0);
    EXPECT_EQ(sessionRows(), 1);
    EXPECT_TRUE(tapp::Application::instance().hasExceptionHandler());

    // A second call without new rows: empty list, language back to 1.
    rmmodule::DBSync(host->handle());
    EXPECT_TRUE(db->params().isEmpty());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
}

TEST_F(ModuleTest, LanguageThatIsNoIntegerMeansPortuguese)
{
    addSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("three"), 1);
    rmmodule::DBSync(host->handle());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
}

TEST_F(ModuleTest, DBSyncWithAHandleOfAnotherSessionLeavesTheDatabaseClosed)
{
    // A session of its own makes the handle foreign to the module, although it is open on the same
    // plant file.
    tdb::Session other;
    tdb::Database foreign(QStringLiteral("Foreign"), other);
    tdb::ConnectionSettings s;
    s.file = plantFile();
    foreign.setConnectionSettings(s);
    foreign.open();
    try {
        rmmodule::DBSync(foreign.handle());
        FAIL();
    } catch (const tdb::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Database handle owned by a different session"));
    }
    // The refused handle must not leave Database1 half adopted. The exception handler is expected
    // to be registered even though DBSync threw.
    EXPECT_EQ(DataModule_Library->Database1->state(), tdb::Database::State::NotConnected);
    EXPECT_TRUE(tapp::Application::instance().hasExceptionHandler());
}

TEST_F(ModuleTest, OwnConnectionSetsTheDefaultCompany)
{
    struct Case {
        QString param;
        int expected;
    };
    // A null text stands for no parameter at all. Missing or non-numeric values give company 1,
    // while "12,0" is read with a decimal comma and gives 12.
    const Case cases[] = {{QString(), 1}, {QStringLiteral("abc"), 1}, {QStringLiteral("12,0"), 12}, {QStringLiteral("7"), 7}};
    for (const Case& c : cases) {
        tdb::Database* db = DataModule_Library->Database1;
        // The parameter counts when the connection is opened, so each case closes the one left by
        // the case before.
        db->close();
        db->setParams(c.param.isNull() ? QStringList() : QStringList{QStringLiteral("DEFAULT COMPANY=") + c.param});
        // There is no DBSync here: asking for the company is what makes Database1 open its own
        // connection, as the state afterwards shows.
        EXPECT_EQ(EmpresaAtual(), c.expected) << c.param.toStdString();
        EXPECT_EQ(db->state(), tdb::Database::State::OwnConnection);
    }
}

TEST_F(ModuleTest, CompanyRoutines)
{
    rmmodule::DBSync(host->handle());
    EXPECT_EQ(EmpresaAtual(), 0);  // no company set on the host's connection
    exec(QStringLiteral("insert into talvo_fis.empresa(codigo_empresa, razao_social) values (3, 'Frigorífico São João Ltda')"));
    setCompany(3);
    EXPECT_EQ(EmpresaAtual(), 3);
    // Only ASCII letters are raised to upper case, so í and ã stay small in the expected name.
    EXPECT_EQ(NomeEmpresa(3), QStringLiteral("FRIGORíFICO SãO JOãO LTDA"));
    // Zero and negative codes stand for all companies, whereas a positive code without a row gives
    // an empty name.
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-5), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(99), QString());
}

TEST_F(ModuleTest, LogoIsReadAsBmpAndAnythingElseGivesNone)
{
    rmmodule::DBSync(host->handle());
    // The odd size of 4 by 3 is checked again after reading, which shows that the stored bytes
    // were really decoded.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    // The buffer writes straight into bmp, so the array holds the whole image once save returns.
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    exec(QStringLiteral("insert into talvo_fis.empresa(codigo_empresa, razao_social, logotipo) values (1, 'A', ?)"), {bmp});
    exec(QStringLiteral("insert into talvo_fis.empresa(codigo_empresa, razao_social, logotipo) values (2, 'B', ?)"),
         {QByteArray("not a bitmap")});
    // The third kind of row: no logo column given, so the field is NULL. Like the undecodable
    // bytes of company 2, it must give no logo and raise no error.
    exec(QStringLiteral("insert into talvo_fis.empresa(codigo_empresa, razao_social) values (4, 'C')"));
    EXPECT_FALSE(LogotipoEmpresa().has_value());  // no current company
    setCompany(1);
    auto logo = LogotipoEmpresa();
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->size(), QSize(4, 3));
    setCompany(2);
    EXPECT_FALSE(LogotipoEmpresa().has_value());
    setCompany(4);
    EXPECT_FALSE(LogotipoEmpresa().has_value());
}

TEST_F(ModuleTest, ValorCampoBindsTheTypedKey)
{
    rmmodule::DBSync(host->handle());
    exec(QStringLiteral("insert into talvo_fis.empresa(codigo_empresa, razao_social) values (1, 'O''Brien Carnes')"));
    exec(QStringLiteral("insert into talvo_fis.empresa(codigo_empresa, razao_social) values (2, 'Outra')"));
    // The arguments are table, wanted column, key column, further condition and key. The
    // apostrophe in the name would end a quoted literal, so this finds company 1 only because the
    // key is bound.
    EXPECT_EQ(ValorCampo(QStringLiteral("TALVO_FIS.EMPRESA"), QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                         QString(), QStringLiteral("O'Brien Carnes"))
                  .toInt(),
              1);
    // The whole text is compared as one name and matches no row, hence null; read as SQL it would
    // match every row.
    EXPECT_TRUE(ValorCampo(QStringLiteral("TALVO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("RAZAO_SOCIAL"),
                           QString(), QStringLiteral("x' OR '1'='1"))
                    .isNull());
    // A floating-point key has to match the integer column: 2.0 finds company 2.
    EXPECT_EQ(ValorCampo(QStringLiteral("TALVO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                         QString(), 2.0)
                  .toString(),
              QStringLiteral("Outra"));
    // The further condition is joined to the key with "and": company 2 exists but fails
    // CODIGO_EMPRESA > 5, so the result is null.
    EXPECT_TRUE(ValorCampo(QStringLiteral("TALVO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                           QStringLiteral("CODIGO_EMPRESA > 5"), 2.0)
                    .isNull());
}

TEST_F(ModuleTest, ClockCheckAllowsExactlyThreeHours)
{
    rmmodule::DBSync(host->handle());
    struct Case {
        int offsetSeconds;
        bool opens;
    };
    // Three hours are 10800 seconds. Running clocks are read here and a second may pass between
    // the two readings, so the refused cases lie two seconds beyond the limit; the single second
    // is tested with fixed times in ClockCheck.
    const Case cases[] = {{10800, true}, {10802, false}, {-10802, false}, {0, true}};
    for (const Case& c : cases) {
        exec(QStringLiteral("insert or replace into talvo.talvo_config(nome, valor) values ('SYSDATE_OFFSET_SECONDS', ?)"),
             {QString::number(c.offsetSeconds)});
        std::vector<tapp::DialogRequest> asked;
        tapp::ScriptedDialogs scripted([&](const tapp::DialogRequest& r) {
            asked.push_back(r);
            return tapp::mbOK;
        });
        // ExibirReporting takes over the modal window and frees it, shown or not. The QPointer
        // turns null at that moment, which is how the check below can tell.
        QPointer<QDialog> window = new QDialog;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            if (window && window->isVisible()) {
                shown = true;
                window->accept();
            }
        });
        rmmodule::ExibirReporting(window, true);
        EXPECT_EQ(shown, c.opens) << c.offsetSeconds;
        EXPECT_TRUE(window.isNull()) << "the modal window is freed in every case";
        const bool warned = !asked.empty() && asked.front().kind == tapp::DialogRequest::Message;
        // Window and warning exclude each other: a refused opening warns, and an allowed one
        // raises no message first.
        EXPECT_EQ(warned, !c.opens) << c.offsetSeconds;
        if (warned) {
            EXPECT_EQ(asked.front().text, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
            EXPECT_EQ(asked.front().type, tapp::MsgType::Warning);
            EXPECT_EQ(asked.front().buttons, tapp::MsgButtons(tapp::mbOK));
        }
    }
}

// Needs no module or database, since both times are passed in. The limit itself is still allowed
// in either direction; 10801 seconds ahead or behind is too much.
TEST(ClockCheck, ComparesToTheSecond)
{
    const QDateTime local(QDate(2026, 12, 15), QTime(12, 0, 0));
    EXPECT_FALSE(rmmodule::ClockDiffersTooMuch(local.addSecs(3 * 3600), local));
    EXPECT_FALSE(rmmodule::ClockDiffersTooMuch(local.addSecs(-3 * 3600), local));
    EXPECT_TRUE(rmmodule::ClockDiffersTooMuch(local.addSecs(3 * 3600 + 1), local));
    EXPECT_TRUE(rmmodule::ClockDiffersTooMuch(local.addSecs(-3 * 3600 - 1), local));
}

TEST_F(ModuleTest, ModelessOpeningSkipsTheClockCheck)
{
    rmmodule::DBSync(host->handle());
    // 99999 seconds is far beyond the 10800 allowed, so a modal opening would be refused here.
    exec(QStringLiteral("insert or replace into talvo.talvo_config(nome, valor) values ('SYSDATE_OFFSET_SECONDS', '99999')"));
    tapp::ScriptedDialogs scripted([](const tapp::DialogRequest&) { return tapp::mbOK; });
    auto* window = new QDialog;
    EXPECT_TRUE(rmmodule::ExibirReporting(window, false));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(tapp::Dialogs::instance().history().empty());
    // A modeless window is still open when ExibirReporting returns, and this test frees it itself.
    delete window;
}

TEST_F(ModuleTest, ErrorWindowShowsTheTranslatedMessageAndCopiesBothTexts)
{
    rmmodule::DBSync(host->handle());
    // The pattern matches anywhere in the message: "erro na tabela teste" contains "tabela teste".
    // The line break is bound as part of the text.
    exec(QStringLiteral("insert into talvo.erro_regra(ordem, padrao, mensagem) values (0, '%tabela teste%', ?)"),
         {QStringLiteral("Linha um\nLinha dois")});
    QString shownText;
    // handleException does not return while the error window is open, so the memo is read and the
    // window closed from within its loop.
    QTimer::singleShot(0, [&] {
        shownText = F_Erro->Memo1->toPlainText();
        F_Erro->SpeedButton1Click();
    });
    tapp::Application::instance().handleException(nullptr, std::make_exception_ptr(tdb::DatabaseError(QStringLiteral("erro na tabela teste"))));
    EXPECT_EQ(shownText, QStringLiteral("Linha um\nLinha dois"));
    // The window is closed by now but keeps its texts, so they can still be copied. The copy uses
    // CR LF line ends, although the memo gave plain LF.
    F_Erro->Copiarinformaestcnicas1Click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("****** Mensagem Exibida ******\r\nLinha um\r\nLinha dois\r\n\r\n****** Mensagem Técnica ******\r\n"
                             "erro na tabela teste\r\n"));
}

TEST_F(ModuleTest, UntranslatedMessageGivesAnEmptyMemoAndTwoEmptyLines)
{
    rmmodule::DBSync(host->handle());
    exec(QStringLiteral("delete from talvo.erro_regra where padrao = '%'"));  // the seeded catch-all rule
    QTimer::singleShot(0, [&] { F_Erro->SpeedButton1Click(); });
    tapp::Application::instance().handleException(nullptr, std::make_exception_ptr(tapp::Error(QStringLiteral("zzz ctb_online zzz"))));
    EXPECT_EQ(F_Erro->sMensagemTecnica, QStringLiteral("zzz ctb_online zzz"));  // lower case: an ordinary error
    // With no message, the first empty line is the message itself and the second is the blank line
    // that always separates the two blocks.
    EXPECT_EQ(F_Erro->textoInformacoesTecnicas(),
              QStringLiteral("****** Mensagem Exibida ******\r\n\r\n\r\n****** Mensagem Técnica ******\r\nzzz ctb_online zzz\r\n"));
}

// The window cannot show a second error on top of itself; the one it shows
// keeps its texts, and the second goes back to the caller (the application's
// guard then shows it plainly).
TEST_F(ModuleTest, ASecondErrorWhileTheWindowShowsKeepsTheFirstOnesTexts)
{
    rmmodule::DBSync(host->handle());
    exec(QStringLiteral("insert into talvo.erro_regra(ordem, padrao, mensagem) values (-1, '%primeira%', 'Mensagem da primeira')"));
    QString memo;
    QString tecnica;
    QString devolvida;
    // Runs while the first window is showing, so the second Translate is called from inside the
    // first. The error it hands back is caught here, because it must not escape through the event
    // loop.
    QTimer::singleShot(0, [&] {
        try {
            F_Erro->Translate(nullptr, tapp::Error(QStringLiteral("segunda falha")));
        } catch (const tapp::Error& e) {
            devolvida = e.message();
        }
        // Read after the second attempt and before closing, to show that neither the memo nor the
        // technical text was overwritten.
        memo = F_Erro->Memo1->toPlainText();
        tecnica = F_Erro->sMensagemTecnica;
        F_Erro->SpeedButton1Click();
    });
    // Blocks until the queued steps close the window, so the captured texts are complete when the
    // checks start.
    F_Erro->Translate(nullptr, tapp::Error(QStringLiteral("primeira falha")));

    EXPECT_EQ(devolvida, QStringLiteral("segunda falha"));
    EXPECT_EQ(memo, QStringLiteral("Mensagem da primeira"));
    EXPECT_EQ(tecnica, QStringLiteral("primeira falha"));
    F_Erro->Copiarinformaestcnicas1Click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("****** Mensagem Exibida ******\r\nMensagem da primeira\r\n\r\n****** Mensagem Técnica ******\r\n"
                             "primeira falha\r\n"));
}

TEST_F(ModuleTest, HandlerFailureStillShowsTheRawTextPlainly)
{
    rmmodule::DBSync(host->handle());
    // The borrowed handle is given back before the host closes the connection beneath it.
    DataModule_Library->Database1->releaseHandle();
    host->close();  // the translation query cannot run now
    std::vector<tapp::DialogRequest> asked;
    tapp::ScriptedDialogs scripted([&](const tapp::DialogRequest& r) {
        asked.push_back(r);
        return tapp::mbOK;
    });
    DataModule_Library->Database1->setConnectionSettings(tdb::ConnectionSettings{});  // no file: own connection fails too
    tapp::Application::instance().handleException(nullptr, std::make_exception_ptr(tapp::Error(QStringLiteral("falha original"))));
    // Exactly one plain box, carrying the original error and not the one raised while trying to
    // translate it. No timer is queued, so the error window must not open, or the test would wait
    // in its loop.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().text, QStringLiteral("falha original"));
    EXPECT_EQ(asked.front().type, tapp::MsgType::Error);
}

TEST_F(ModuleTest, OnlineAccountingFailureRecordsAndClearsWithoutAWindowWhenNothingIsPending)
{
    rmmodule::DBSync(host->handle());
    tapp::ScriptedDialogs scripted([](const tapp::DialogRequest&) { return tapp::mbOK; });
    testsupport::SqliteTrail trilha(host->connection());
    // The upper-case CTB_ONLINE in the message selects the accounting path; the lower-case form in
    // an earlier test is handled as an ordinary error.
    tapp::Application::instance().handleException(nullptr, std::make_exception_ptr(tapp::Error(QStringLiteral("ORA-20001: CTB_ONLINE falhou"))));
    EXPECT_TRUE(tapp::Dialogs::instance().history().empty());
    // No row changed; the trail shows the record and the clean-up ran, in order.
    EXPECT_EQ(trilha.changesTo(QStringLiteral("INCONSISTENCIA_")),
              (QStringList{QStringLiteral("INSERT INTO TALVO_FIS.INCONSISTENCIA_CONTABILIZACAO SELECT * FROM TALVO_FIS.INCONSISTENCIA_PENDENTE"),
                           QStringLiteral("DELETE FROM TALVO_FIS.INCONSISTENCIA_PENDENTE"),
                           QStringLiteral("DELETE FROM TALVO_FIS.INCONSISTENCIA_CONTABILIZACAO")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from talvo_fis.inconsistencia_contabilizacao")), 0);
}
