// The one writer every output goes through: what each kind of target becomes,
// links in shared folders, a full disk under the window's PDF export and
// print-to-file, and what is left behind when a write fails.
#include "forms/ExportacaoRelatorio.h"
#include "main/TestMain.h"
#include "platform/app/Dialogs.h"
#include "platform/app/FilesInUse.h"
#include "platform/app/OutputFile.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/xlsx/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty, the same as one with nothing in it. Tests that must
// tell the two apart also ask whether the file exists.
QByteArray conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT needs it. A failed ASSERT ends this helper alone, and the test goes
// on with the failure recorded.
void gravar(const QString& arquivo, const QByteArray& bytes)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// lstat looks at the link itself where stat would follow it, so a symbolic link is reported as
// S_IFLNK. A path that cannot be examined gives 0, which equals none of the types.
mode_t tipo(const QString& caminho)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counts on over all tests of the process, those of derived fixtures included, so each
        // test gets a folder of its own and finds no files of an earlier one.
        static int n = 0;
        m_pasta = QDir(testmain::scratchDir()).filePath(QStringLiteral("caso-%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(m_pasta));
    }
    QString em(const QString& nome) const { return QDir(m_pasta).filePath(nome); }
    QStringList entradas(const QString& pasta = QString()) const
    {
        // Hidden and System bring in dot files, FIFOs, devices and dangling links, so a forgotten
        // temporary file cannot escape the comparison. Sorting by name gives the lists a fixed
        // order.
        return QDir(pasta.isEmpty() ? m_pasta : pasta)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QString m_pasta;
};

// Each kind of target: what is at the path afterwards and what it holds.
TEST_F(OutputFileTest, EachKindOfTargetIsReplacedOrWrittenInPlace)
{
    const QString regular = em(QStringLiteral("antigo.json"));
    gravar(regular, "antigo");
    // Readable by the group but not by others: the check at the end shows that the file replacing
    // this one has taken over both bits.
    ASSERT_TRUE(QFile::setPermissions(regular, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString fifo = em(QStringLiteral("canal"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString nulo = em(QStringLiteral("nulo"));
    // Making a device node needs the privilege for it, so this test has to run as root or with
    // that capability.
    ASSERT_EQ(::mknod(QFile::encodeName(nulo).constData(), S_IFCHR | 0666, makedev(1, 3)), 0) << strerror(errno);
    // A descriptor of this process, like the shell's `>> log` behind /dev/stdout.
    const QString registro = em(QStringLiteral("registro.log"));
    gravar(registro, "linha 1\n");
    // As the shell opens it for the program (not close-on-exec), before its start.
    const int anexo = ::open(QFile::encodeName(registro).constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(anexo, 0);
    // Has to follow the open above: the descriptor must be there when the list is taken to count
    // as one the program was started with.
    tapp::FilesInUse::noteDescriptorsAtStart();
    const QString descritor = QStringLiteral("/proc/self/fd/%1").arg(anexo);

    QProcess leitor;
    leitor.start(QStringLiteral("cat"), {fifo});
    // The reader has to be running first, because opening a FIFO for writing waits for a reader,
    // or fails when told not to wait.
    ASSERT_TRUE(leitor.waitForStarted());

    const struct {
        const char* caso;
        QString caminho;
        tapp::OutputFile::Mode modo;
        mode_t tipoDepois;
        // Empty for the targets written in place. The loop then skips reading the path back, which
        // on the FIFO would compete with cat for the data or block.
        QByteArray lido;  // what the path holds afterwards (a file) or its reader got
    } casos[] = {
        {"new file", em(QStringLiteral("novo.json")), tapp::OutputFile::Mode::Replace, S_IFREG, "novo"},
        {"existing file", regular, tapp::OutputFile::Mode::Replace, S_IFREG, "novo"},
        {"FIFO", fifo, tapp::OutputFile::Mode::InPlace, S_IFIFO, QByteArray()},
        {"device", nulo, tapp::OutputFile::Mode::InPlace, S_IFCHR, QByteArray()},
        {"descriptor", descritor, tapp::OutputFile::Mode::InPlace, S_IFREG, QByteArray()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        tapp::OutputFile saida(c.caminho);
        EXPECT_EQ(saida.mode(), c.modo);
        saida.write("novo");
        saida.commit();
        if (!c.lido.isEmpty()) {
            EXPECT_EQ(conteudo(c.caminho), c.lido);
        }
        // The descriptor row is left out because its path under /proc is itself a link, and lstat
        // would report that instead of the file behind it. QByteArray makes this a comparison of
        // text, not of pointers.
        if (c.modo == tapp::OutputFile::Mode::InPlace && QByteArray(c.caso) != "descriptor") {
            EXPECT_EQ(tipo(c.caminho), c.tipoDepois);
        }
    }
    ::close(anexo);
    // cat ends when the write end of the FIFO is closed, so finishing in time also shows that the
    // output file did not keep it open.
    ASSERT_TRUE(leitor.waitForFinished(10000));
    EXPECT_EQ(leitor.readAllStandardOutput(), QByteArray("novo"));
    // The old line is still there and the new text follows it: the log was opened for appending
    // and was neither replaced nor cut.
    EXPECT_EQ(conteudo(registro), QByteArray("linha 1\nnovo"));
    EXPECT_EQ(QFileInfo(regular).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::ReadGroup);
    EXPECT_EQ(entradas(), (QStringList{"antigo.json", "canal", "novo.json", "nulo", "registro.log"}));
}

TEST_F(OutputFileTest, LinksAreFollowedAsTheKernelsProtectedSymlinksRuleWould)
{
    const QString alvo = em(QStringLiteral("alvo.json"));
    const QString compartilhada = em(QStringLiteral("compartilhada"));
    const QString particular = em(QStringLiteral("particular"));
    ASSERT_TRUE(QDir().mkpath(compartilhada) && QDir().mkpath(particular));
    // Sticky and writable by all, like /tmp. In such a folder the kernel rule follows a link only
    // if it belongs to the user following it or to the folder's owner.
    ASSERT_EQ(::chmod(QFile::encodeName(compartilhada).constData(), 01777), 0);
    // Any user id other than the one running the test will do. Giving a link to it with lchown
    // needs root.
    const uid_t outro = 65534;

    const struct {
        const char* caso;
        QString pasta;
        uid_t dono;
        bool pendente;
        bool segue;
    } casos[] = {
        {"own link in a shared folder", compartilhada, ::geteuid(), false, true},
        {"another user's link in a private folder", particular, outro, false, true},
        {"another user's link in a shared folder", compartilhada, outro, false, false},
        {"another user's dangling link in a shared folder", compartilhada, outro, true, false},
        {"own dangling link", particular, ::geteuid(), true, true},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case starts from a known target: absent for the dangling links, holding "antes" for
        // the others.
        QFile::remove(alvo);
        if (!c.pendente)
            gravar(alvo, "antes");
        const QString link = QDir(c.pasta).filePath(QStringLiteral("link%1").arg(++n));
        ASSERT_TRUE(QFile::link(alvo, link));
        // lchown changes the owner of the link itself; chown would go through to the target and
        // fail on a dangling link.
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), c.dono, c.dono), 0);
        try {
            // Whether the refusal comes here or at commit(), it ends in the same catch; the line
            // after commit() may be reached just for links that are to be followed.
            tapp::OutputFile saida(link);
            saida.write("depois");
            saida.commit();
            EXPECT_TRUE(c.segue);
        } catch (const tapp::OutputFileError& e) {
            EXPECT_FALSE(c.segue) << e.what();
            EXPECT_EQ(e.path(), link);
            EXPECT_TRUE(e.reason().contains(QStringLiteral("not followed"))) << e.what();
        }
        // The link is still a link in all cases: a followed one has its target written and is not
        // itself replaced by a regular file.
        EXPECT_EQ(tipo(link), mode_t(S_IFLNK));
        // Three outcomes: followed gives the new text, refused and dangling reads as empty,
        // refused with a target keeps "antes".
        EXPECT_EQ(conteudo(alvo), c.segue ? QByteArray("depois") : c.pendente ? QByteArray() : QByteArray("antes"));
        // Needed beside the content, as a missing target and an empty one read alike. It shows
        // that a refused dangling link did not create its target, while the own one did.
        EXPECT_EQ(QFileInfo::exists(alvo), c.segue || !c.pendente);
    }

    // A link to a folder along the path is held to the same rule.
    const QString atalho = QDir(compartilhada).filePath(QStringLiteral("atalho"));
    ASSERT_TRUE(QFile::link(particular, atalho));
    const QString atraves = atalho + QStringLiteral("/atraves.json");
    for (const uid_t dono : {::geteuid(), outro}) {
        SCOPED_TRACE(dono);
        // The same link is used in both rounds and just changes its owner, so the owner alone
        // decides the outcome.
        ASSERT_EQ(::lchown(QFile::encodeName(atalho).constData(), dono, dono), 0);
        QFile::remove(QDir(particular).filePath(QStringLiteral("atraves.json")));
        try {
            tapp::OutputFile saida(atraves);
            saida.write("pela pasta");
            saida.commit();
            EXPECT_EQ(dono, ::geteuid());
        } catch (const tapp::OutputFileError& e) {
            EXPECT_EQ(dono, outro);
            // The reason has to name the link in the middle of the path, since the file name at
            // the end is not what was refused.
            EXPECT_TRUE(e.reason().contains(atalho)) << e.what();
            EXPECT_TRUE(e.reason().contains(QStringLiteral("not followed"))) << e.what();
        }
        EXPECT_EQ(QFileInfo::exists(QDir(particular).filePath(QStringLiteral("atraves.json"))), dono == ::geteuid());
    }
}

TEST_F(OutputFileTest, FailuresNameThePathAndTheCauseAndLeaveNothingBehind)
{
    const QString antigo = em(QStringLiteral("antigo.pdf"));
    gravar(antigo, "o bom");
    {
        tapp::OutputFile abandonado(antigo);
        abandonado.write("pela metade");
        // Destroyed without commit(): a writer that failed midway.
    }
    EXPECT_EQ(conteudo(antigo), QByteArray("o bom"));
    {
        tapp::OutputFile vazio(antigo);
        // Committing without a single write is an error, so a writer that produced nothing cannot
        // replace a good file with an empty one.
        EXPECT_THROW(vazio.commit(), tapp::OutputFileError);
    }
    EXPECT_EQ(conteudo(antigo), QByteArray("o bom"));
    EXPECT_EQ(entradas(), QStringList{"antigo.pdf"});

    // The rows fail at different moments: a missing folder can be noticed on opening, a full
    // device not before data is written. The try block covers opening, writing and commit, so the
    // test does not depend on which of them throws.
    const struct {
        const char* caso;
        QString caminho;
        const char* causa;
    } casos[] = {
        {"missing folder", em(QStringLiteral("nao/existe.pdf")), "No such file or directory"},
        {"a folder", m_pasta, "folder"},
        {"empty name", QString(), "no file name"},
        {"a full device", QStringLiteral("/dev/full"), "No space left on device"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        try {
            tapp::OutputFile saida(c.caminho);
            saida.write(QByteArray(100000, 'x'));
            saida.commit();
            ADD_FAILURE() << "no error";
        } catch (const tapp::OutputFileError& e) {
            EXPECT_TRUE(e.message().contains(c.caminho)) << e.what();
            EXPECT_TRUE(e.reason().contains(QLatin1String(c.causa))) << e.what();
        }
    }
    // The same list as before the loop: none of the four failures has added a file here.
    EXPECT_EQ(entradas(), QStringList{"antigo.pdf"});
}

// Nothing of the new file is seen beside the target while it is written: no
// name before commit(), and after a failed commit none is left either.
TEST_F(OutputFileTest, TheNewFileHasNoNameUntilItIsMovedIn)
{
    const QString alvo = em(QStringLiteral("relatorio.json"));
    gravar(alvo, "antigo");
    tapp::OutputFile saida(alvo);
    // The listing is taken three times, after opening, after a large write and after commit; the
    // target is the one name in it each time.
    EXPECT_EQ(entradas(), QStringList{"relatorio.json"}) << "made before anything was written";
    saida.write(QByteArray(300000, 'x'));
    EXPECT_EQ(entradas(), QStringList{"relatorio.json"}) << "seen while it is written";
    saida.commit();
    EXPECT_EQ(conteudo(alvo).size(), 300000);
    EXPECT_EQ(entradas(), QStringList{"relatorio.json"});
}

// A rename the system refuses (the target is a mount point: EBUSY) is a failure
// like any other: reported, the old file kept, the new one gone.
TEST_F(OutputFileTest, AFailedRenameIsReportedAndLeavesNoTemporaryFile)
{
    const QString alvo = em(QStringLiteral("montado.pdf"));
    const QString origem = em(QStringLiteral("origem"));
    gravar(alvo, "antigo");
    gravar(origem, "o arquivo montado");
    // The bind mount makes the target show the content of the other file and turns it into a mount
    // point, over which the kernel refuses a rename with EBUSY. Mounting needs root.
    ASSERT_EQ(::mount(QFile::encodeName(origem).constData(), QFile::encodeName(alvo).constData(), nullptr, MS_BIND, nullptr), 0)
        << strerror(errno);
    // Unmounts also when an assertion leaves the test early. MNT_DETACH takes the mount out of the
    // tree at once, even if something still has it open.
    const auto desmontar = qScopeGuard([&] { ::umount2(QFile::encodeName(alvo).constData(), MNT_DETACH); });
    for (const bool emGrupo : {false, true}) {
        SCOPED_TRACE(emGrupo ? "in a group" : "alone");
        try {
            // The group is not handed to the output file: being alive while the file is written is
            // enough to make saida.commit() wait for the group. The rename, and so the error, then
            // comes from grupo->commit().
            std::unique_ptr<tapp::OutputGroup> grupo(emGrupo ? new tapp::OutputGroup : nullptr);
            tapp::OutputFile saida(alvo);
            saida.write("novo");
            saida.commit();
            if (grupo)
                grupo->commit();
            ADD_FAILURE() << "the failed rename went unreported";
        } catch (const tapp::OutputFileError& e) {
            EXPECT_TRUE(e.message().contains(alvo)) << e.what();
            EXPECT_TRUE(e.reason().contains(QStringLiteral("busy"))) << e.what();
        }
        // Reads through the mount, so this is the text of the mounted file, which must not have
        // been written to either.
        EXPECT_EQ(conteudo(alvo), QByteArray("o arquivo montado"));
        EXPECT_EQ(entradas(), (QStringList{"montado.pdf", "origem"}));
    }
}

// The files of one group are all moved in at its commit, or none of them.
TEST_F(OutputFileTest, AGroupMovesItsFilesInTogetherOrNotAtAll)
{
    const QString a = em(QStringLiteral("a.pdf"));
    const QString b = em(QStringLiteral("b.xlsx"));
    gravar(a, "a antigo");
    gravar(b, "b antigo");
    {
        tapp::OutputGroup grupo;
        for (const QString& alvo : {a, b}) {
            // Each file object is gone before the group commits, so the group itself has to keep
            // what was prepared.
            tapp::OutputFile saida(alvo);
            saida.write("novo");
            saida.commit();
        }
        EXPECT_EQ(conteudo(a), QByteArray("a antigo")) << "moved in before the group's commit";
        // Destroyed without commit(): a later output of the run failed.
    }
    EXPECT_EQ(conteudo(a), QByteArray("a antigo"));
    EXPECT_EQ(conteudo(b), QByteArray("b antigo"));
    EXPECT_EQ(entradas(), (QStringList{"a.pdf", "b.xlsx"}));
    {
        tapp::OutputGroup grupo;
        for (const QString& alvo : {a, b}) {
            tapp::OutputFile saida(alvo);
            saida.write("novo");
            saida.commit();
        }
        grupo.commit();
    }
    EXPECT_EQ(conteudo(a), QByteArray("novo"));
    EXPECT_EQ(conteudo(b), QByteArray("novo"));
    EXPECT_EQ(entradas(), (QStringList{"a.pdf", "b.xlsx"}));
}

// A set is all or none at its very end too: when a later file cannot be
// named (its folder went away) or moved in (a mount point refuses the
// rename), the files already in are put back and no hidden file is left.
TEST_F(OutputFileTest, AGroupPutsTheOldFilesBackWhenALaterFileCannotBeMovedIn)
{
    const QString outra = em(QStringLiteral("outra"));
    ASSERT_TRUE(QDir().mkpath(outra));
    const QString a = em(QStringLiteral("a.pdf"));
    const QString novo = em(QStringLiteral("novo.json"));
    // In a folder of its own, so that the second case can remove that folder without touching the
    // other two targets.
    const QString montado = QDir(outra).filePath(QStringLiteral("m.json"));
    const QString origem = em(QStringLiteral("origem"));
    gravar(a, "a antigo");
    gravar(montado, "m antigo");
    gravar(origem, "o arquivo montado");
    ASSERT_EQ(::mount(QFile::encodeName(origem).constData(), QFile::encodeName(montado).constData(), nullptr, MS_BIND, nullptr), 0)
        << strerror(errno);
    // Not const, because the second case calls dismiss() on it.
    auto desmontar = qScopeGuard([&] { ::umount2(QFile::encodeName(montado).constData(), MNT_DETACH); });
    const auto escrever = [](const QString& alvo) {
        tapp::OutputFile saida(alvo);
        saida.write("novo");
        saida.commit();
    };
    const struct {
        const char* caso;
        std::function<void()> antesDoCommit;
        QString ultimo;
        const char* causa;
    } casos[] = {
        {"the last rename is refused", [] {}, montado, "busy"},
        {"the last folder is gone before the file is named",
         [&] {
             // This case unmounts by itself, so the guard is switched off first. The mount has to
             // go before the file and the folder can be removed.
             desmontar.dismiss();
             ASSERT_EQ(::umount2(QFile::encodeName(montado).constData(), MNT_DETACH), 0);
             ASSERT_TRUE(QFile::remove(montado));
             ASSERT_TRUE(QDir(outra).removeRecursively());
         },
         montado, "No such file"},
    };
    // The order of the cases matters: the second one removes the mount and the folder that the
    // first one needs.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        try {
            tapp::OutputGroup grupo;
            // The order covers both ways of undoing: a.pdf existed and must get its old content
            // back, novo.json did not and must be gone again. The target that fails comes last,
            // when the other two may already have been moved in.
            escrever(a);
            escrever(novo);
            escrever(c.ultimo);
            // Runs after all three files are written and before any is moved in, so the failure
            // comes in the group's commit.
            c.antesDoCommit();
            grupo.commit();
            ADD_FAILURE() << "the failed set went unreported";
        } catch (const tapp::OutputFileError& e) {
            EXPECT_EQ(e.path(), c.ultimo);
            EXPECT_TRUE(e.reason().contains(QLatin1String(c.causa), Qt::CaseInsensitive)) << e.what();
        }
        EXPECT_EQ(conteudo(a), QByteArray("a antigo"));
        EXPECT_FALSE(QFileInfo::exists(novo)) << "a file that did not exist before is there after the failure";
        // The folder is in the list for the first case and gone after the second, so its name is
        // added only while it exists.
        EXPECT_EQ(entradas(), (QStringList{"a.pdf", "origem"}) + (QFileInfo::exists(outra) ? QStringList{"outra"} : QStringList{}));
    }
}

// A file the program reads is refused when the output is opened and again
// when it is moved in: a journal SQLite makes after the output was opened
// is found then.
TEST_F(OutputFileTest, AFileInUseIsRefusedWhenOpenedAndWhenMovedIn)
{
    const QString banco = em(QStringLiteral("planta.db"));
    gravar(banco, "o banco");
    tapp::FilesInUse::addDatabase(banco, QStringLiteral("the plant database"));
    // The list holds the path as registered, the same file spelled with "./", and the write-ahead
    // log name, which is refused although no such file exists yet. Comparing the given strings
    // alone would miss the last two.
    for (const QString& grafia : {banco, em(QStringLiteral("./planta.db")), em(QStringLiteral("planta.db-wal"))}) {
        SCOPED_TRACE(grafia.toStdString());
        EXPECT_THROW(tapp::OutputFile saida(grafia), tapp::OutputFileError);
    }
    const QString tardio = em(QStringLiteral("tardio.json"));
    gravar(tardio, "antigo");
    try {
        tapp::OutputFile saida(tardio);
        saida.write("novo");
        // Registered after opening and writing went through, so the check on opening cannot have
        // seen it; commit() has to look again before it moves the file in.
        tapp::FilesInUse::add(tardio, QStringLiteral("a journal of the plant database"));
        saida.commit();
        ADD_FAILURE() << "written over a file in use";
    } catch (const tapp::OutputFileError& e) {
        // The text given when the file was registered comes back in the reason, so the user learns
        // what the file is used for.
        EXPECT_TRUE(e.reason().contains(QStringLiteral("a journal of the plant database"))) << e.what();
    }
    EXPECT_EQ(conteudo(tardio), QByteArray("antigo"));
    EXPECT_EQ(conteudo(banco), QByteArray("o banco"));
    EXPECT_EQ(entradas(), (QStringList{"planta.db", "tardio.json"}));
}

// ---- The window's PDF export, print to file and the workbook on a full disk ---------

class DiscoCheio : public OutputFileTest {
protected:
    void SetUp() override
    {
        // Comes first because it creates the folder that the small file system is mounted on.
        OutputFileTest::SetUp();
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(m_pasta).constData(), "tmpfs", 0, "size=128k,mode=0755"), 0)
            << strerror(errno);
        // Set once the mount is there. TearDown also runs after a failed SetUp and must not
        // unmount what was not mounted.
        m_montado = true;
        for (int i = 1; i <= 400; ++i)
            m_linhas.appendRow({i, QStringLiteral("Linha %1 de um relatório que não cabe no disco").arg(i)});
        trep::ReportDefinition& def = m_relatorio.definition();
        def.page() = trep::PageSetup::a4Portrait();
        def.body().setPipeline(&m_linhas);
        trep::Band& detalhe = def.body().detail();
        detalhe.setHeight(4);
        detalhe.addDBText({0, 0, 20, 4}, "CODIGO", trep::Font::arial(8), trep::Align::Right);
        detalhe.addDBText({22, 0, 150, 4}, "TEXTO", trep::Font::arial(8));
    }
    void TearDown() override
    {
        if (m_montado)
            ::umount2(QFile::encodeName(m_pasta).constData(), MNT_DETACH);
    }
    // Fills the disk to the last byte: blocks of 4096 until one no longer fits whole, then single
    // bytes until not even one is accepted.
    void encher()
    {
        QFile f(em(QStringLiteral("enchimento")));
        // Unbuffered, so each write reaches the file system and its result tells whether the bytes
        // fitted; a buffered write could report success on a full disk.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray byte(1, 'x');
        const QByteArray bloco(4096, 'x');
        while (f.write(bloco) == bloco.size()) {
        }
        while (f.write(byte) == 1) {
        }
    }

    bool m_montado = false;
    // Declared before the report, which is given its address: members are destroyed in reverse
    // order, so the rows outlive the report that refers to them.
    trep::MemoryPipeline m_linhas{{"CODIGO", "TEXTO"}, "Q_Linhas"};
    trep::Report m_relatorio;
};

TEST_F(DiscoCheio, ExportPrintToFileAndWorkbookFailAndKeepTheOldFile)
{
    const QString antigo = em(QStringLiteral("relatorio.pdf"));
    // The first export has to fit on the small disk: it supplies the good file that the later
    // attempts must leave as it is.
    exportacao::gravarPdf(m_relatorio, antigo);
    const QByteArray bom = conteudo(antigo);
    ASSERT_TRUE(bom.startsWith("%PDF"));
    const QString planilha = em(QStringLiteral("planilha.xlsx"));
    gravar(planilha, "a planilha de ontem");
    // After both old files are written; from here on no output finds room for its new content.
    encher();

    EXPECT_THROW(exportacao::gravarPdf(m_relatorio, antigo), trep::ReportError);
    EXPECT_EQ(conteudo(antigo), bom);

    m_relatorio.setDeviceType(trep::Report::DeviceType::Printer);
    m_relatorio.setAllowPrintToFile(true);
    m_relatorio.setOutputFileName(antigo);
    // Answers whatever dialog print() opens with OK for as long as the object lives, so the test
    // needs no user.
    tapp::ScriptedDialogs aceitar([](const tapp::DialogRequest&) { return int(tapp::mbOK); });
    try {
        m_relatorio.print();
        ADD_FAILURE() << "print to a file on a full disk gave no error";
    } catch (const trep::ReportError& e) {
        EXPECT_TRUE(e.message().contains(antigo)) << e.what();
        // The cause given by the system has to come through the printing code, along with the file
        // name, and not be replaced by a general message.
        EXPECT_TRUE(e.message().contains(QStringLiteral("No space left on device"))) << e.what();
    }
    EXPECT_EQ(conteudo(antigo), bom);

    txlsx::Workbook livro;
    for (int linha = 0; linha < 3000; ++linha)
        livro.writeText(0, 0, linha, QStringLiteral("célula %1 com algum texto para ocupar espaço").arg(linha));
    // The workbook reports with its own error type, whereas the export and the printing above end
    // in ReportError.
    EXPECT_THROW(livro.save(planilha), txlsx::Error);
    EXPECT_EQ(conteudo(planilha), QByteArray("a planilha de ontem"));
    // After three failed outputs the folder holds the filler and the two old files, and no partly
    // written one.
    EXPECT_EQ(entradas(), (QStringList{"enchimento", "planilha.xlsx", "relatorio.pdf"}));
}

} // namespace
