// The batch command and the host program under faults, run as child processes
// the way a scheduler or an operator runs them: a full disk, a file-size limit,
// a broken or closed standard output, targets that are not regular files,
// links planted in a shared folder, bad numbers and settings files others may
// change. Every case checks the exit code, the message and what is left on disk.
#include "main/TestMain.h"
#include "plantdb/PlantDb.h"
#include "support/PgCluster.h"
#include "support/SqliteLockHolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const QString kBatch = QStringLiteral(RM_BINARY_DIR "/host/rmbatch");
const QString kHost = QStringLiteral(RM_BINARY_DIR "/host/rmhost");

struct Resultado {
    int codigo = -1;
    QString saida;
    QString erros;
};

QString Pasta(const QString& nome)
{
    const QString pasta = QDir(testmain::scratchDir()).filePath(nome);
    QDir().mkpath(pasta);
    return pasta;
}

QByteArray Conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Gravar(const QString& arquivo, const QByteArray& bytes)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << arquivo.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList Entradas(const QString& pasta)
{
    return QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs a program; `modificador` runs in the child between fork and exec.
Resultado Rodar(const QString& programa, const QStringList& argumentos, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                std::function<void()> modificador = {})
{
    Resultado r;
    QProcess p;
    p.setProcessEnvironment(env);
    if (modificador)
        p.setChildProcessModifier(modificador);
    p.start(programa, argumentos);
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << programa.toStdString() << " did not finish";
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 128 + p.exitCode();
    r.saida = QString::fromUtf8(p.readAllStandardOutput());
    r.erros = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The system's reason for a failure, in English or as the module's language
// (Portuguese) gives it once Qt's own texts are loaded.
bool DizACausa(const QString& erros, const QString& causa)
{
    static const QHash<QString, QString> traducoes = {
        {QStringLiteral("No space left on device"), QStringLiteral("Não há mais espaço no dispositivo")},
        {QStringLiteral("No such file or directory"), QStringLiteral("Não existe o arquivo ou pasta")},
    };
    return erros.contains(causa) || (traducoes.contains(causa) && erros.contains(traducoes.value(causa)));
}

QString Citado(const QString& texto)
{
    QString t = texto;
    t.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// A shell line, so that redirections are the shell's own.
Resultado Shell(const QString& linha, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return Rodar(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), linha}, env);
}

// One demo plant for the whole program, with rows in the last month.
class Planta : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_arquivo = QDir(Pasta(QStringLiteral("planta"))).filePath(QStringLiteral("plant.db"));
        plantdb::DemoOptions opcoes;
        opcoes.companies = 2;
        opcoes.years = 0.3;
        opcoes.scale = 0.2;
        plantdb::createSqliteDemo(s_arquivo, opcoes);
    }

    static QStringList Mes(const QString& modo, const QStringList& extra)
    {
        return QStringList{QStringLiteral("--db"), s_arquivo, QStringLiteral("--last-month"), QStringLiteral("--mode"), modo} + extra;
    }

public:
    static const QString& Arquivo() { return s_arquivo; }

protected:
    static QString s_arquivo;
};
QString Planta::s_arquivo;

bool Pdfvalido(const QString& arquivo, QString* saida = nullptr)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), arquivo});
    qpdf.waitForFinished(60000);
    if (saida)
        *saida = QString::fromUtf8(qpdf.readAllStandardOutput() + qpdf.readAllStandardError());
    return qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

// ---- A disk that fills up ---------------------------------------------------------

// A small tmpfs of its own, unmounted at the end; the tests run as root.
class SistemaPequeno {
public:
    explicit SistemaPequeno(const QString& pasta) : m_pasta(pasta)
    {
        m_montado = ::mount("tmpfs", QFile::encodeName(pasta).constData(), "tmpfs", 0, "size=256k,mode=0755") == 0;
    }
    ~SistemaPequeno()
    {
        if (m_montado)
            ::umount2(QFile::encodeName(m_pasta).constData(), MNT_DETACH);
    }
    bool montado() const { return m_montado; }
    // Takes every free block with a filler file.
    void encher() const
    {
        QFile f(QDir(m_pasta).filePath(QStringLiteral("enchimento")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray bloco(4096, 'x');
        while (f.write(bloco) == bloco.size()) {
        }
        const QByteArray byte(1, 'x');
        while (f.write(byte) == 1) {
        }
    }

private:
    QString m_pasta;
    bool m_montado = false;
};

struct Saida {
    const char* opcao;
    const char* nome;
};
const Saida kSaidas[] = {{"--pdf", "relatorio.pdf"}, {"--json", "relatorio.json"}, {"--xlsx", "relatorio.xlsx"}};

TEST_F(Planta, FullDiskLeavesTheOldPdfJsonAndXlsxIntactAndFails)
{
    const QString pasta = Pasta(QStringLiteral("cheio"));
    SistemaPequeno disco(pasta);
    ASSERT_TRUE(disco.montado()) << "mount tmpfs: " << strerror(errno);

    // The old files: last month's summary, written while there was room.
    QStringList argumentos;
    for (const Saida& s : kSaidas)
        argumentos << QLatin1String(s.opcao) << QDir(pasta).filePath(QLatin1String(s.nome));
    const Resultado antes = Rodar(kBatch, Mes(QStringLiteral("summary"), argumentos));
    ASSERT_EQ(antes.codigo, 0) << antes.erros.toStdString();
    std::map<QString, QByteArray> antigos;
    for (const Saida& s : kSaidas)
        antigos[QLatin1String(s.nome)] = Conteudo(QDir(pasta).filePath(QLatin1String(s.nome)));
    ASSERT_TRUE(Pdfvalido(QDir(pasta).filePath(QStringLiteral("relatorio.pdf"))));
    disco.encher();

    // The analytical report is larger: none of it fits.
    for (const Saida& s : kSaidas) {
        for (const QString& nome : QStringList{QLatin1String(s.nome), QStringLiteral("novo-") + QLatin1String(s.nome)}) {
            SCOPED_TRACE(nome.toStdString());
            const QString alvo = QDir(pasta).filePath(nome);
            const Resultado r = Rodar(kBatch, Mes(QStringLiteral("analytical"), {QLatin1String(s.opcao), alvo}));
            EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
            EXPECT_TRUE(r.erros.contains(alvo)) << r.erros.toStdString();
            EXPECT_TRUE(DizACausa(r.erros, QStringLiteral("No space left on device"))) << r.erros.toStdString();
            if (antigos.count(nome))
                EXPECT_EQ(Conteudo(alvo), antigos[nome]);
            else
                EXPECT_FALSE(QFileInfo::exists(alvo));
        }
    }
    EXPECT_EQ(Entradas(pasta), (QStringList{"enchimento", "relatorio.json", "relatorio.pdf", "relatorio.xlsx"}));
}

// A workbook is built in the temporary folder before it takes its name: a
// full one is named as the cause, in the command's own words, and none of
// the workbook library's own lines (which name its scratch file) show.
TEST_F(Planta, AFullTemporaryFolderIsNamedAndTheWorkbookLibrarysLinesStayOut)
{
    const QString temporaria = Pasta(QStringLiteral("tmp-cheia"));
    SistemaPequeno disco(temporaria);
    ASSERT_TRUE(disco.montado()) << "mount tmpfs: " << strerror(errno);
    disco.encher();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temporaria);
    for (const char* modo : {"summary", "analytical"}) {
        SCOPED_TRACE(modo);
        const QString alvo = QDir(Pasta(QStringLiteral("planilhas-sem-tmp"))).filePath(QLatin1String(modo) + QStringLiteral(".xlsx"));
        const Resultado r = Rodar(kBatch, Mes(QLatin1String(modo), {"--xlsx", alvo}), env);
        EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(alvo)) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(QStringLiteral("temporary folder \"%1\"").arg(temporaria))) << r.erros.toStdString();
        EXPECT_TRUE(DizACausa(r.erros, QStringLiteral("No space left on device"))) << r.erros.toStdString();
        EXPECT_FALSE(r.erros.contains(QStringLiteral("[ERROR]"))) << r.erros.toStdString();
        EXPECT_FALSE(r.erros.contains(QStringLiteral("/proc/self"))) << r.erros.toStdString();
        EXPECT_FALSE(QFileInfo::exists(alvo));
    }
}

// The limit as a shell's `ulimit -f` sets it, SIGXFSZ left at its default:
// the command reports the write error itself, and neither a temporary file
// beside the target nor a scratch folder in $TMPDIR survives.
TEST_F(Planta, FileSizeLimitLeavesTheOldFilesIntactAndFails)
{
    const QString pasta = Pasta(QStringLiteral("limite"));
    const QString temporaria = Pasta(QStringLiteral("limite-tmp"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temporaria);
    for (const Saida& s : kSaidas) {
        SCOPED_TRACE(s.opcao);
        const QString alvo = QDir(pasta).filePath(QLatin1String(s.nome));
        const QByteArray antigo = QByteArray("o arquivo bom de ontem ") + s.nome;
        Gravar(alvo, antigo);
        // Writes past 4096 bytes fail with EFBIG, or raise SIGXFSZ where it is not ignored.
        const Resultado r = Rodar(kBatch, Mes(QStringLiteral("analytical"), {QLatin1String(s.opcao), alvo}), env, [] {
            const rlimit limite{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limite);
        });
        EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(alvo)) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(QStringLiteral("File too large"))) << r.erros.toStdString();
        EXPECT_EQ(Conteudo(alvo), antigo);
        EXPECT_EQ(Entradas(temporaria), QStringList());
    }
    EXPECT_EQ(Entradas(pasta), (QStringList{"relatorio.json", "relatorio.pdf", "relatorio.xlsx"}));
}

TEST_F(Planta, ConcurrentPdfRunsToOnePathNeverLeaveADamagedFile)
{
    const QString alvo = QDir(Pasta(QStringLiteral("concorrentes"))).filePath(QStringLiteral("mesmo.pdf"));
    for (int rodada = 0; rodada < 8; ++rodada) {
        SCOPED_TRACE(rodada);
        std::vector<std::unique_ptr<QProcess>> processos;
        for (int i = 0; i < 4; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(kBatch, Mes(i % 2 ? QStringLiteral("analytical") : QStringLiteral("summary"), {"--pdf", alvo}));
            processos.push_back(std::move(p));
        }
        for (auto& p : processos) {
            ASSERT_TRUE(p->waitForFinished(120000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        }
        QString relato;
        EXPECT_TRUE(Pdfvalido(alvo, &relato)) << relato.toStdString();
    }
    EXPECT_EQ(Entradas(QFileInfo(alvo).absolutePath()), QStringList{"mesmo.pdf"});
}

// ---- Standard output and targets that are not regular files -----------------------

TEST_F(Planta, StandardOutputThatCannotBeWrittenIsAnError)
{
    const QString comando = QStringLiteral("exec %1 --db %2 --last-month ").arg(Citado(kBatch), Citado(s_arquivo));
    const struct {
        const char* caso;
        QString linha;
        const char* mensagem;
    } casos[] = {
        {"json to a full device", comando + "--json - >/dev/full", "No space left on device"},
        {"json by default to a full device", comando + ">/dev/full", "No space left on device"},
        {"json with standard output closed", comando + "--json - >&-", "standard output is closed"},
        {"/dev/stdout closed", comando + "--json /dev/stdout >&-", "standard output is closed"},
        {"help to a full device", QStringLiteral("exec %1 --help >/dev/full").arg(Citado(kBatch)), "No space left on device"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const Resultado r = Shell(c.linha);
        EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(QStringLiteral("standard output"))) << r.erros.toStdString();
        EXPECT_TRUE(DizACausa(r.erros, QLatin1String(c.mensagem))) << r.erros.toStdString();
    }

    // A library preloaded into the command opens a file of its own before the
    // command starts, on the lowest free descriptor: with standard output
    // closed, descriptor 1. Standard output is still closed for the command,
    // and the library's file is left alone.
    const QString dele = QDir(Pasta(QStringLiteral("precarregada"))).filePath(QStringLiteral("da-biblioteca"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString antes = env.value(QStringLiteral("LD_PRELOAD"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RM_FAILCALL_PATH) + (antes.isEmpty() ? QString() : QLatin1Char(':') + antes));
    env.insert(QStringLiteral("RM_TAKE_DESCRIPTOR"), dele);
    for (const char* saida : {"--json -", "--json /dev/stdout", "--json /dev/fd/1"}) {
        SCOPED_TRACE(saida);
        QFile::remove(dele);
        const Resultado r = Shell(comando + QLatin1String(saida) + QStringLiteral(" >&-"), env);
        EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(QStringLiteral("standard output is closed"))) << r.erros.toStdString();
        EXPECT_EQ(Conteudo(dele), QByteArray());
    }
}

TEST_F(Planta, TargetsThatAreNotRegularFilesAreWrittenInPlace)
{
    const QString pasta = Pasta(QStringLiteral("especiais"));

    // A FIFO stays a FIFO and its reader gets the whole document.
    const QString fifo = QDir(pasta).filePath(QStringLiteral("saida.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess leitor;
    leitor.start(QStringLiteral("cat"), {fifo});
    ASSERT_TRUE(leitor.waitForStarted());
    const Resultado r = Rodar(kBatch, Mes(QStringLiteral("summary"), {"--json", fifo}));
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    ASSERT_TRUE(leitor.waitForFinished(30000));
    EXPECT_TRUE(QJsonDocument::fromJson(leitor.readAllStandardOutput()).object().contains(QStringLiteral("Q_Abate")));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A null device node of our own, so that a fault never replaces the system's.
    const QString nulo = QDir(pasta).filePath(QStringLiteral("nulo"));
    ASSERT_EQ(::mknod(QFile::encodeName(nulo).constData(), S_IFCHR | 0666, makedev(1, 3)), 0) << strerror(errno);
    for (const char* opcao : {"--json", "--xlsx", "--pdf"}) {
        SCOPED_TRACE(opcao);
        const Resultado n = Rodar(kBatch, Mes(QStringLiteral("summary"), {QLatin1String(opcao), nulo}));
        EXPECT_EQ(n.codigo, 0) << n.erros.toStdString();
        ASSERT_EQ(::lstat(QFile::encodeName(nulo).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }

    // /dev/stdout appended to a log keeps the log's lines.
    const QString log = QDir(pasta).filePath(QStringLiteral("execucoes.log"));
    Gravar(log, "linha anterior\n");
    const Resultado a = Shell(QStringLiteral("exec %1 --db %2 --last-month --json /dev/stdout >>%3")
                                  .arg(Citado(kBatch), Citado(s_arquivo), Citado(log)));
    EXPECT_EQ(a.codigo, 0) << a.erros.toStdString();
    const QByteArray registro = Conteudo(log);
    EXPECT_TRUE(registro.startsWith("linha anterior\n{")) << registro.left(40).toStdString();

    // A workbook through /dev/stdout is the whole zip file.
    const QString planilha = QDir(pasta).filePath(QStringLiteral("planilha.xlsx"));
    const Resultado x = Shell(QStringLiteral("exec %1 --db %2 --last-month --xlsx /dev/stdout >%3")
                                  .arg(Citado(kBatch), Citado(s_arquivo), Citado(planilha)));
    EXPECT_EQ(x.codigo, 0) << x.erros.toStdString();
    const QByteArray zip = Conteudo(planilha);
    EXPECT_TRUE(zip.startsWith("PK\x03\x04"));
    EXPECT_EQ(zip.mid(zip.size() - 22, 4), QByteArray("PK\x05\x06"));
}

TEST_F(Planta, LinkOfAnotherUserInASharedFolderIsNotFollowed)
{
    const QString compartilhada = Pasta(QStringLiteral("compartilhada"));
    ASSERT_EQ(::chmod(QFile::encodeName(compartilhada).constData(), 01777), 0);
    const QString vitima = QDir(Pasta(QStringLiteral("privada"))).filePath(QStringLiteral("senhas"));
    Gravar(vitima, "root:segredo\n");
    const QString armadilha = QDir(compartilhada).filePath(QStringLiteral("relatorio.json"));
    const QString pendente = QDir(compartilhada).filePath(QStringLiteral("pendente.json"));
    const QString criado = QDir(Pasta(QStringLiteral("privada"))).filePath(QStringLiteral("criado"));
    ASSERT_TRUE(QFile::link(vitima, armadilha));
    ASSERT_TRUE(QFile::link(criado, pendente));
    for (const QString& link : {armadilha, pendente})
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);

    for (const QString& link : {armadilha, pendente}) {
        SCOPED_TRACE(link.toStdString());
        const Resultado r = Rodar(kBatch, Mes(QStringLiteral("summary"), {"--json", link}));
        EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(link)) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(QStringLiteral("not followed"))) << r.erros.toStdString();
    }
    EXPECT_EQ(Conteudo(vitima), QByteArray("root:segredo\n"));
    EXPECT_FALSE(QFileInfo::exists(criado));
    EXPECT_EQ(Entradas(compartilhada), (QStringList{"pendente.json", "relatorio.json"}));
}

// ---- Exit codes, numbers, settings and messages -------------------------------------

TEST_F(Planta, AnalyticalReportWithoutDataExits3)
{
    const Resultado r = Rodar(kBatch, {"--db", s_arquivo, "--from", "01/01/2001", "--to", "31/01/2001", "--mode", "analytical", "--json", "-"});
    EXPECT_EQ(r.codigo, 3) << r.erros.toStdString();
    EXPECT_TRUE(r.erros.contains(QStringLiteral("Não Existem Dados para o Período Informado!"))) << r.erros.toStdString();
}

// A scheduler's host may have no graphics stack at all: data outputs need
// none, and give the same bytes as a run that had one.
TEST_F(Planta, DataOutputsNeedNoGraphicsPlatform)
{
    QProcessEnvironment semGraficos = QProcessEnvironment::systemEnvironment();
    semGraficos.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    QProcessEnvironment comGraficos = QProcessEnvironment::systemEnvironment();
    comGraficos.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString pasta = Pasta(QStringLiteral("sem-graficos"));
    for (const char* modo : {"summary", "analytical"}) {
        SCOPED_TRACE(modo);
        const QString planilha = QDir(pasta).filePath(QStringLiteral("%1.xlsx").arg(QLatin1String(modo)));
        const Resultado sem = Rodar(kBatch, Mes(QLatin1String(modo), {"--json", "-", "--xlsx", planilha}), semGraficos);
        ASSERT_EQ(sem.codigo, 0) << sem.erros.toStdString();
        EXPECT_TRUE(QFileInfo(planilha).size() > 0);
        const Resultado com = Rodar(kBatch, Mes(QLatin1String(modo), {"--json", "-"}), comGraficos);
        ASSERT_EQ(com.codigo, 0) << com.erros.toStdString();
        EXPECT_FALSE(sem.saida.isEmpty());
        EXPECT_EQ(sem.saida, com.saida);
    }
}

// A PDF needs no display, yet a scheduler's environment may name a display
// platform it does not have (QT_QPA_PLATFORM=xcb inherited from a desktop).
// Only a window needs one, and its absence is said, not an abort.
TEST_F(Planta, APdfAndTheHeadlessHostNeedNoDisplayWhateverPlatformIsInherited)
{
    const QString pasta = Pasta(QStringLiteral("sem-tela"));
    for (const char* plataforma : {"xcb", "wayland", "no-such-platform"}) {
        SCOPED_TRACE(plataforma);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(plataforma));
        const QString pdf = QDir(pasta).filePath(QLatin1String(plataforma) + QStringLiteral(".pdf"));
        const Resultado batch = Rodar(kBatch, Mes(QStringLiteral("summary"), {"--pdf", pdf}), env);
        EXPECT_EQ(batch.codigo, 0) << batch.erros.toStdString();
        EXPECT_TRUE(Pdfvalido(pdf));
        const Resultado host = Rodar(kHost, {"--headless", "--db", s_arquivo}, env);
        EXPECT_EQ(host.codigo, 0) << host.erros.toStdString();
        if (QLatin1String(plataforma) != QLatin1String("no-such-platform")) {
            const Resultado janela = Rodar(kHost, {"--db", s_arquivo}, env);
            EXPECT_EQ(janela.codigo, 1) << janela.erros.toStdString();
            EXPECT_TRUE(janela.erros.contains(QStringLiteral("no display"))) << janela.erros.toStdString();
        }
    }
}

TEST_F(Planta, NumberOptionsTakeOnlyWholeCodesInRange)
{
    for (const char* opcao : {"--company", "--session-company", "--supplier", "--species", "--municipality", "--product"}) {
        // Product codes are strings of up to 20 digits in the plant; the
        // other codes are integer columns.
        const char* grande = QLatin1String(opcao) == QLatin1String("--product") ? "123456789012345678901" : "99999999999";
        for (const char* valor : {"nan", "inf", "-inf", "1.5", "-1", "1e3", grande, "abc", ""}) {
            SCOPED_TRACE(std::string(opcao) + " " + valor);
            const Resultado r = Rodar(kBatch, Mes(QStringLiteral("analytical"), {QLatin1String(opcao), QLatin1String(valor), "--json", "-"}));
            EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
            EXPECT_TRUE(r.erros.contains(QLatin1String(opcao))) << r.erros.toStdString();
            EXPECT_TRUE(r.saida.isEmpty());
        }
    }
    const Resultado ok = Rodar(kBatch, Mes(QStringLiteral("summary"), {"--company", "0", "--session-company", "2", "--json", "-"}));
    EXPECT_EQ(ok.codigo, 0) << ok.erros.toStdString();
}

TEST_F(Planta, HostRefusesBadNumbersAndTakesItsOwnPluginOption)
{
    QProcessEnvironment semTela = QProcessEnvironment::systemEnvironment();
    semTela.remove(QStringLiteral("DISPLAY"));
    semTela.remove(QStringLiteral("WAYLAND_DISPLAY"));
    semTela.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const struct {
        const char* caso;
        QStringList argumentos;
        int codigo;
        const char* mensagem;
    } casos[] = {
        {"help without a display", {"--help"}, 0, "--plugin"},
        {"unknown option without a display", {"--frobnicate"}, 1, "frobnicate"},
        {"plugin is ours, not Qt's", {"--headless", "--db", s_arquivo, "--plugin", "/nao/existe/libmodulo.so"}, 1, "/nao/existe/libmodulo.so"},
        {"company nan", {"--headless", "--db", s_arquivo, "--company", "nan"}, 1, "--company"},
        {"company fraction", {"--headless", "--db", s_arquivo, "--company", "1.5"}, 1, "--company"},
        {"language out of range", {"--headless", "--db", s_arquivo, "--language", "7"}, 1, "--language"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const Resultado r = Rodar(kHost, c.argumentos, semTela);
        EXPECT_EQ(r.codigo, c.codigo) << r.erros.toStdString();
        EXPECT_TRUE((r.saida + r.erros).contains(QLatin1String(c.mensagem))) << (r.saida + r.erros).toStdString();
    }
}

TEST_F(Planta, SettingsFileOthersCanWriteIsRefusedAndOneOthersCanReadIsWarnedAbout)
{
    const QString ini = QDir(Pasta(QStringLiteral("ajustes"))).filePath(QStringLiteral("rmreport.ini"));
    Gravar(ini, "[database]\nbackend=sqlite\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RMREPORT_SETTINGS"), ini);
    const struct {
        QFile::Permissions modo;
        uid_t dono;
        int codigo;
        const char* mensagem;
    } casos[] = {
        {QFile::ReadOwner | QFile::WriteOwner, ::geteuid(), 0, nullptr},
        {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, ::geteuid(), 0, "can be read by other users"},
        {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther, ::geteuid(), 0, "can be read by other users"},
        // The installed file: root's, read by the group it is given to.
        {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup, 0, 0, nullptr},
        {QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup, ::geteuid(), 1, "can be written by other users"},
        {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther, ::geteuid(), 1, "can be written by other users"},
        {QFile::ReadOwner | QFile::WriteOwner, 65534, 1, "belongs to another user"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.modo));
        ASSERT_EQ(::chown(QFile::encodeName(ini).constData(), c.dono, c.dono), 0);
        ASSERT_TRUE(QFile::setPermissions(ini, c.modo));
        const Resultado batch = Rodar(kBatch, Mes(QStringLiteral("summary"), {"--json", "-"}), env);
        const Resultado host = Rodar(kHost, {"--headless", "--db", s_arquivo}, env);
        for (const Resultado& r : {batch, host}) {
            EXPECT_EQ(r.codigo, c.codigo) << r.erros.toStdString();
            if (c.mensagem) {
                EXPECT_TRUE(r.erros.contains(ini)) << r.erros.toStdString();
                EXPECT_TRUE(DizACausa(r.erros, QLatin1String(c.mensagem))) << r.erros.toStdString();
            } else {
                EXPECT_FALSE(r.erros.contains(ini)) << r.erros.toStdString();
            }
        }
    }
}

// Each message names the file (or the setting) and the cause.
TEST_F(Planta, FaultMessagesNameTheFileAndTheCause)
{
    const QString pasta = Pasta(QStringLiteral("mensagens"));
    const QString vazio = QDir(pasta).filePath(QStringLiteral("vazio.db"));
    Gravar(vazio, QByteArray());
    // A copy of the plant without one schema file.
    const QString incompleta = QDir(pasta).filePath(QStringLiteral("incompleta.db"));
    for (const QString& schema : QStringList{QString()} + plantdb::schemaNames()) {
        const QString de = schema.isEmpty() ? s_arquivo : plantdb::schemaFile(s_arquivo, schema);
        const QString para = schema.isEmpty() ? incompleta : plantdb::schemaFile(incompleta, schema);
        if (schema != QLatin1String("talvo_fin")) {
            ASSERT_TRUE(QFile::copy(de, para));
        }
    }
    // A copy whose main file is damaged; its schema files are sound.
    const QString danificada = QDir(pasta).filePath(QStringLiteral("danificada.db"));
    for (const QString& schema : plantdb::schemaNames())
        ASSERT_TRUE(QFile::copy(plantdb::schemaFile(s_arquivo, schema), plantdb::schemaFile(danificada, schema)));
    Gravar(danificada, QByteArray(8192, '\x5a'));

    QProcessEnvironment comSenha = QProcessEnvironment::systemEnvironment();
    comSenha.insert(QStringLiteral("RMREPORT_DB_URL"), QStringLiteral("postgresql://clerk:segredo@localhost:5432/plant"));
    const struct {
        const char* caso;
        QStringList argumentos;
        QProcessEnvironment env;
        QStringList mensagens;
    } casos[] = {
        {"0-byte database", {"--db", vazio, "--last-month"}, QProcessEnvironment::systemEnvironment(), {vazio, "empty"}},
        {"missing schema file", {"--db", incompleta, "--last-month"}, QProcessEnvironment::systemEnvironment(),
         {plantdb::schemaFile(incompleta, "talvo_fin"), "missing"}},
        {"damaged main file", {"--db", danificada, "--last-month"}, QProcessEnvironment::systemEnvironment(),
         {danificada + ":", "not a database"}},
        {"password in RMREPORT_DB_URL", {"--last-month"}, comSenha, {"RMREPORT_DB_URL", "password"}},
        {"pdf into a missing folder", Mes(QStringLiteral("summary"), {"--pdf", pasta + "/nao/existe.pdf"}), QProcessEnvironment::systemEnvironment(),
         {pasta + "/nao/existe.pdf", "No such file or directory"}},
        {"xlsx into a missing folder", Mes(QStringLiteral("summary"), {"--xlsx", pasta + "/nao/existe.xlsx"}), QProcessEnvironment::systemEnvironment(),
         {pasta + "/nao/existe.xlsx", "No such file or directory"}},
        {"xlsx to a closed /dev/stdout", Mes(QStringLiteral("summary"), {"--xlsx", "/dev/stdout"}), QProcessEnvironment::systemEnvironment(),
         {"standard output"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const Resultado r = QLatin1String(c.caso).contains(QLatin1String("closed"))
            ? Shell(QStringLiteral("exec %1 %2 >&-").arg(Citado(kBatch), [&] {
                  QStringList citados;
                  for (const QString& a : c.argumentos)
                      citados << Citado(a);
                  return citados.join(QLatin1Char(' '));
              }()))
            : Rodar(kBatch, c.argumentos, c.env);
        EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
        for (const QString& m : c.mensagens) {
            EXPECT_TRUE(DizACausa(r.erros, m)) << m.toStdString() << " not in: " << r.erros.toStdString();
        }
        EXPECT_FALSE(r.erros.contains(QStringLiteral("dual"))) << r.erros.toStdString();
        EXPECT_FALSE(r.erros.contains(QStringLiteral("segredo")));
        EXPECT_FALSE(r.erros.contains(plantdb::schemaFile(danificada, QStringLiteral("talvo"))));
    }
    EXPECT_EQ(Conteudo(vazio), QByteArray());
}

// ---- What a run reads, and its outputs among themselves --------------------------

// Every file of a folder with its bytes: nothing written means this is unchanged.
std::map<QString, QByteArray> Retrato(const QString& pasta)
{
    std::map<QString, QByteArray> retrato;
    for (const QString& nome : Entradas(pasta))
        retrato[nome] = Conteudo(QDir(pasta).filePath(nome));
    return retrato;
}

// A copy of the demo plant in a folder of its own.
QString CopiaDaPlanta(const QString& pasta)
{
    const QString copia = QDir(pasta).filePath(QStringLiteral("plant.db"));
    for (const QString& schema : QStringList{QString()} + plantdb::schemaNames()) {
        const QString de = schema.isEmpty() ? Planta::Arquivo() : plantdb::schemaFile(Planta::Arquivo(), schema);
        const QString para = schema.isEmpty() ? copia : plantdb::schemaFile(copia, schema);
        QFile::remove(para);
        EXPECT_TRUE(QFile::copy(de, para)) << para.toStdString();
    }
    return copia;
}

TEST_F(Planta, OutputsThatAreFilesItReadsOrEachOtherAreRefusedBeforeAnythingIsWritten)
{
    const QString pasta = Pasta(QStringLiteral("leituras"));
    const QString banco = CopiaDaPlanta(pasta);
    const QString schema = plantdb::schemaFile(banco, QStringLiteral("talvo_pec"));
    const QString atalho = QDir(pasta).filePath(QStringLiteral("atalho.pdf"));
    ASSERT_TRUE(QFile::link(schema, atalho));
    const QString ini = QDir(pasta).filePath(QStringLiteral("rmreport.ini"));
    Gravar(ini, "[database]\nbackend=sqlite\n");
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RMREPORT_SETTINGS"), ini);
    const QString mesmo = QDir(pasta).filePath(QStringLiteral("mesmo.out"));
    const QString outraGrafia = QDir(pasta).filePath(QStringLiteral("./sub/../mesmo.out"));
    QDir().mkpath(QDir(pasta).filePath(QStringLiteral("sub")));
    const struct {
        const char* caso;
        QStringList saidas;
        QStringList mensagem;
    } casos[] = {
        {"pdf over a schema file", {"--pdf", schema}, {"--pdf", schema}},
        {"json over the main file", {"--json", banco}, {"--json", banco}},
        {"xlsx over another schema file", {"--xlsx", plantdb::schemaFile(banco, QStringLiteral("talvo"))}, {"--xlsx"}},
        {"pdf through a link to a schema file", {"--pdf", atalho}, {"--pdf", atalho}},
        {"json over the settings file", {"--json", ini}, {"--json", ini}},
        {"pdf and xlsx to one file", {"--pdf", mesmo, "--xlsx", mesmo}, {"--pdf", "--xlsx"}},
        {"one file spelled twice", {"--pdf", mesmo, "--json", outraGrafia}, {"--pdf", "--json"}},
        {"standard output twice", {"--json", "-", "--pdf", "/dev/stdout"}, {"--pdf", "--json"}},
        {"empty pdf", {"--pdf", ""}, {"--pdf", "empty"}},
        {"empty xlsx", {"--xlsx", ""}, {"--xlsx", "empty"}},
        {"empty json", {"--json", ""}, {"--json", "empty"}},
    };
    const auto antes = Retrato(pasta);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const Resultado r = Rodar(kBatch, QStringList{"--db", banco, "--last-month"} + c.saidas, env);
        EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
        for (const QString& m : c.mensagem)
            EXPECT_TRUE(r.erros.contains(m)) << m.toStdString() << " not in: " << r.erros.toStdString();
        EXPECT_TRUE(r.saida.isEmpty()) << r.saida.left(200).toStdString();
        EXPECT_TRUE(Retrato(pasta) == antes) << "a file of the folder changed";
    }
    // Standard output opened on a schema file by the shell.
    const Resultado anexo = Shell(QStringLiteral("exec %1 --db %2 --last-month >>%3").arg(Citado(kBatch), Citado(banco), Citado(schema)));
    EXPECT_EQ(anexo.codigo, 1) << anexo.erros.toStdString();
    EXPECT_TRUE(anexo.erros.contains(QStringLiteral("standard output"))) << anexo.erros.toStdString();
    EXPECT_TRUE(Retrato(pasta) == antes) << "a file of the folder changed";
    EXPECT_TRUE(plantdb::sqliteFilesProblem(banco).isEmpty());
}

// A path means what the kernel makes of it when the file is opened, never
// text tidied by hand: "nosuch/.." fails as the shell's `>` would, a name
// behind a link's ".." lands beside the link's target, /dev/fd/N is only a
// descriptor the program was started with, and the plant's journals are
// refused before SQLite makes (and later deletes) them.
TEST_F(Planta, OutputPathsMeanWhatTheKernelMakesOfThem)
{
    const QString pasta = Pasta(QStringLiteral("grafias"));
    const QString banco = CopiaDaPlanta(pasta);
    const QString ini = QDir(pasta).filePath(QStringLiteral("s.ini"));
    Gravar(ini, "[database]\nbackend=sqlite\n");
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RMREPORT_SETTINGS"), ini);
    const struct {
        const char* caso;
        const char* opcao;
        const char* caminho;
    } recusados[] = {
        {"json over the plant through a missing folder's ..", "--json", "nosuchdir/../plant.db"},
        {"xlsx over a schema file through a missing folder's ..", "--xlsx", "nosuch/../plant.talvo_pec.db"},
        {"pdf through a file taken for a folder", "--pdf", "plant.db/../plant.talvo_fin.db"},
        {"json over the settings file through a missing folder's ..", "--json", "nosuch/../s.ini"},
        {"json to a descriptor SQLite opens later", "--json", "/dev/fd/4"},
        {"pdf to a descriptor SQLite opens later", "--pdf", "/dev/fd/4"},
        {"xlsx to a descriptor SQLite opens later", "--xlsx", "/dev/fd/7"},
        {"json to a descriptor through /proc", "--json", "/proc/self/fd/9"},
        {"json to a rollback journal not made yet", "--json", "plant.talvo_pec.db-journal"},
        {"json to a WAL not made yet", "--json", "plant.db-wal"},
        {"xlsx to a shared-memory file not made yet", "--xlsx", "plant.db-shm"},
        {"json to a journal through another spelling", "--json", "./plant.db-journal"},
    };
    const auto antes = Retrato(pasta);
    for (const auto& c : recusados) {
        SCOPED_TRACE(c.caso);
        // The descriptors named are closed for the command, whatever this program left open.
        const Resultado r = Shell(QStringLiteral("cd %1 && exec %2 --db plant.db --last-month %3 %4 4>&- 7>&- 9>&-")
                                      .arg(Citado(pasta), Citado(kBatch), QLatin1String(c.opcao), Citado(QLatin1String(c.caminho))),
                                  env);
        EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(QLatin1String(c.opcao))) << r.erros.toStdString();
        EXPECT_TRUE(Retrato(pasta) == antes) << "a file of the folder changed";
    }
    EXPECT_TRUE(plantdb::sqliteFilesProblem(banco).isEmpty());

    // A link's ".." is the ".." of the folder it leads to.
    const QString outra = Pasta(QStringLiteral("grafias-outra"));
    ASSERT_TRUE(QDir().mkpath(outra + QStringLiteral("/funda")));
    ASSERT_TRUE(QFile::link(outra + QStringLiteral("/funda"), QDir(pasta).filePath(QStringLiteral("sub"))));
    const Resultado pelaLigacao = Shell(QStringLiteral("cd %1 && exec %2 --db plant.db --last-month --json sub/../out.json")
                                            .arg(Citado(pasta), Citado(kBatch)),
                                        env);
    EXPECT_EQ(pelaLigacao.codigo, 0) << pelaLigacao.erros.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(pasta).filePath(QStringLiteral("out.json"))));
    EXPECT_TRUE(QJsonDocument::fromJson(Conteudo(outra + QStringLiteral("/out.json"))).isObject());

    // A descriptor the shell opened for the program is its output.
    const QString herdado = QDir(outra).filePath(QStringLiteral("herdado.json"));
    const Resultado peloDescritor = Shell(QStringLiteral("cd %1 && exec %2 --db plant.db --last-month --json /dev/fd/3 3>%3")
                                              .arg(Citado(pasta), Citado(kBatch), Citado(herdado)),
                                          env);
    EXPECT_EQ(peloDescritor.codigo, 0) << peloDescritor.erros.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(Conteudo(herdado)).isObject());
}

// Bytes that are not UTF-8 would come out as U+FFFD and two such names as one
// file; the name is refused instead, and nothing is written.
TEST_F(Planta, OutputNamesThatAreNotUtf8AreRefused)
{
    const QString pasta = Pasta(QStringLiteral("bytes"));
    for (const char* opcao : {"--json", "--pdf", "--xlsx"}) {
        for (const char* bytes : {"x\\377.out", "x\\376.out"}) {
            SCOPED_TRACE(std::string(opcao) + " " + bytes);
            const Resultado r = Shell(QStringLiteral("cd %1 && exec %2 --db %3 --last-month %4 \"$(printf '%5')\"")
                                          .arg(Citado(pasta), Citado(kBatch), Citado(s_arquivo), QLatin1String(opcao), QLatin1String(bytes)));
            EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
            EXPECT_TRUE(r.erros.contains(QLatin1String(opcao))) << r.erros.toStdString();
            EXPECT_TRUE(r.erros.contains(QStringLiteral("UTF-8"))) << r.erros.toStdString();
            EXPECT_EQ(Entradas(pasta), QStringList());
        }
    }
}

TEST_F(Planta, DatesOutsideThePlantsYearsAreRefusedNamingTheOption)
{
    for (const char* opcao : {"--from", "--to"}) {
        for (const char* data : {"01/11/-2026", "01/11/+2026", "01/11/0000", "01/11/20261", "1/11/2026", "31/02/2026"}) {
            SCOPED_TRACE(std::string(opcao) + " " + data);
            QStringList argumentos{"--db", s_arquivo, "--from", "01/11/2026", "--to", "30/11/2026", "--json", "-"};
            argumentos[argumentos.indexOf(QLatin1String(opcao)) + 1] = QLatin1String(data);
            const Resultado r = Rodar(kBatch, argumentos);
            EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
            EXPECT_TRUE(r.erros.contains(QLatin1String(opcao))) << r.erros.toStdString();
            EXPECT_TRUE(r.saida.isEmpty());
        }
    }
}

// A valid name of 240 bytes: the temporary name beside it must not need more.
TEST_F(Planta, ALongValidNameIsWritten)
{
    const QString pasta = Pasta(QStringLiteral("longo"));
    const QString raiz = QString(80, QChar(0x20AC));
    ASSERT_EQ(raiz.toUtf8().size(), 240);
    for (const Saida& s : kSaidas) {
        SCOPED_TRACE(s.opcao);
        const QString alvo = QDir(pasta).filePath(raiz + QLatin1Char('.') + QFileInfo(QLatin1String(s.nome)).suffix());
        const Resultado r = Rodar(kBatch, Mes(QStringLiteral("summary"), {QLatin1String(s.opcao), alvo}));
        EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
        EXPECT_GT(QFileInfo(alvo).size(), 0);
    }
    EXPECT_EQ(Entradas(pasta).size(), 3) << Entradas(pasta).join(QLatin1Char(' ')).toStdString();
}

// One run replaces all its files or none.
TEST_F(Planta, AFailedOutputLeavesEveryOtherOutputAsItWas)
{
    const QString pasta = Pasta(QStringLiteral("conjunto"));
    const QString pdf = QDir(pasta).filePath(QStringLiteral("a.pdf"));
    const QString xlsx = QDir(pasta).filePath(QStringLiteral("b.xlsx"));
    const struct {
        const char* caso;
        QString json;
        const char* causa;
    } casos[] = {
        {"json to a full device", QStringLiteral("/dev/full"), "No space left on device"},
        {"json into a missing folder", QDir(pasta).filePath(QStringLiteral("nao/existe.json")), "No such file or directory"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Gravar(pdf, "o pdf de ontem");
        Gravar(xlsx, "a planilha de ontem");
        const Resultado r = Rodar(kBatch, Mes(QStringLiteral("summary"), {"--pdf", pdf, "--xlsx", xlsx, "--json", c.json}));
        EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
        EXPECT_TRUE(DizACausa(r.erros, QLatin1String(c.causa))) << r.erros.toStdString();
        EXPECT_EQ(Conteudo(pdf), QByteArray("o pdf de ontem"));
        EXPECT_EQ(Conteudo(xlsx), QByteArray("a planilha de ontem"));
        EXPECT_EQ(Entradas(pasta), (QStringList{"a.pdf", "b.xlsx"}));
    }
    const Resultado ok = Rodar(kBatch, Mes(QStringLiteral("summary"), {"--pdf", pdf, "--xlsx", xlsx, "--json", "/dev/null"}));
    EXPECT_EQ(ok.codigo, 0) << ok.erros.toStdString();
    EXPECT_TRUE(Conteudo(pdf).startsWith("%PDF"));
    EXPECT_TRUE(Conteudo(xlsx).startsWith("PK"));
}

// Each system call a writer must check, made to fail in turn (a preloaded
// library returns EIO for the files of one folder): the run says so and
// exits 1, and, up to the renames, every old file stays and no new one is
// left. A file system without nameless files takes the short hidden name,
// with the same guarantees.
TEST_F(Planta, EverySystemCallOfTheWritersIsChecked)
{
    const QString pasta = Pasta(QStringLiteral("chamadas"));
    const QStringList alvos{QDir(pasta).filePath(QStringLiteral("a.pdf")), QDir(pasta).filePath(QStringLiteral("b.xlsx")),
                            QDir(pasta).filePath(QStringLiteral("c.json"))};
    const struct {
        const char* chamadas;
        int codigo;
        bool antigos;       // the old files stay
        const char* causa;  // in the message
    } casos[] = {
        {"write", 1, true, "Input/output error"},
        {"fsync", 1, true, "Input/output error"},
        {"close", 1, true, "Input/output error"},
        {"linkat", 1, true, "Input/output error"},
        {"rename", 1, true, "Input/output error"},
        {"fsync-dir", 1, false, "may not survive a crash"},
        {"tmpfile", 0, false, nullptr},
        {"tmpfile,write", 1, true, "Input/output error"},
        {"tmpfile,fsync", 1, true, "Input/output error"},
        {"tmpfile,close", 1, true, "Input/output error"},
        {"tmpfile,rename", 1, true, "Input/output error"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chamadas);
        for (const QString& alvo : alvos)
            Gravar(alvo, "o de ontem");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Beside any library already preloaded (faketime's clock, when the suite runs on another day).
        const QString antes = env.value(QStringLiteral("LD_PRELOAD"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RM_FAILCALL_PATH) + (antes.isEmpty() ? QString() : QLatin1Char(':') + antes));
        env.insert(QStringLiteral("RM_FAIL_DIR"), pasta);
        env.insert(QStringLiteral("RM_FAIL_CALLS"), QLatin1String(c.chamadas));
        const Resultado r = Rodar(kBatch, Mes(QStringLiteral("summary"), {"--pdf", alvos[0], "--xlsx", alvos[1], "--json", alvos[2]}), env);
        EXPECT_EQ(r.codigo, c.codigo) << r.erros.toStdString();
        if (c.causa) {
            EXPECT_TRUE(r.erros.contains(QLatin1String(c.causa))) << r.erros.toStdString();
        }
        for (const QString& alvo : alvos)
            EXPECT_EQ(Conteudo(alvo) == "o de ontem", c.antigos) << alvo.toStdString() << " " << r.erros.toStdString();
        EXPECT_EQ(Entradas(pasta), (QStringList{"a.pdf", "b.xlsx", "c.json"}));
    }
}

// ---- Help and errors as a command-line user expects them ------------------------

TEST_F(Planta, HelpAndUnknownOptionsReadAsTheCommandsOwn)
{
    QProcessEnvironment semRuntime = QProcessEnvironment::systemEnvironment();
    semRuntime.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    for (const QString& programa : {kBatch, kHost}) {
        const QString nome = QFileInfo(programa).fileName();
        SCOPED_TRACE(nome.toStdString());
        const Resultado ajuda = Rodar(programa, {"--help"}, semRuntime);
        EXPECT_EQ(ajuda.codigo, 0);
        EXPECT_TRUE(ajuda.saida.startsWith(QStringLiteral("Usage: %1 ").arg(nome))) << ajuda.saida.left(80).toStdString();
        EXPECT_FALSE(ajuda.saida.contains(QStringLiteral(RM_BINARY_DIR)));
        EXPECT_FALSE(ajuda.saida.contains(QStringLiteral("--help-all")));
        EXPECT_EQ(ajuda.erros, QString());

        const Resultado desconhecida = Rodar(programa, {"-platform", "offscreen"}, semRuntime);
        EXPECT_EQ(desconhecida.codigo, 1);
        EXPECT_TRUE(desconhecida.erros.contains(QStringLiteral("'platform'"))) << desconhecida.erros.toStdString();
        EXPECT_FALSE(desconhecida.erros.contains(QStringLiteral("p, l, a"))) << desconhecida.erros.toStdString();
    }
    const Resultado batch = Rodar(kBatch, Mes(QStringLiteral("summary"), {"--json", "/dev/null"}), semRuntime);
    const Resultado host = Rodar(kHost, {"--headless", "--db", s_arquivo}, semRuntime);
    for (const Resultado& r : {batch, host}) {
        EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
        EXPECT_FALSE(r.erros.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << r.erros.toStdString();
    }
}

// ---- The settings file: its contents, its folders and the links to it ------------

TEST_F(Planta, SettingsFileThatCannotBeReadAsWrittenIsRefusedNamingTheKeyAndTheFile)
{
    const QString ini = QDir(Pasta(QStringLiteral("conteudo"))).filePath(QStringLiteral("rmreport.ini"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RMREPORT_SETTINGS"), ini);
    const struct {
        const char* conteudo;
        QStringList mensagem;
    } casos[] = {
        {"[database]\nbackend=mysql\n", {"backend=mysql"}},
        {"[database]\nbackend=postgresql\n", {"backend=postgresql"}},
        {"[database]\nbackend=\n", {"backend="}},
        {"[banco]\nbackend=sqlite\n", {"[database]"}},
        {"backend=sqlite\n", {"[database]"}},
        {"[database]\nport=54x2\n", {"port=54x2"}},
        {"[database]\npassword=\"ab;cd\n", {"line 2", "quote"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conteudo);
        Gravar(ini, c.conteudo);
        ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner));
        // --db or --server does not make a broken settings file right.
        const Resultado batch = Rodar(kBatch, Mes(QStringLiteral("summary"), {"--json", "-"}), env);
        const Resultado host = Rodar(kHost, {"--headless", "--db", s_arquivo}, env);
        for (const Resultado& r : {batch, host}) {
            EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
            EXPECT_TRUE(r.erros.contains(ini)) << r.erros.toStdString();
            for (const QString& m : c.mensagem)
                EXPECT_TRUE(r.erros.contains(m)) << m.toStdString() << " not in: " << r.erros.toStdString();
        }
        EXPECT_TRUE(batch.saida.isEmpty()) << batch.saida.left(100).toStdString();
    }
}

// libpq repeats a malformed address in its message; the password in it
// must not reach standard error, from the command line or the environment.
TEST_F(Planta, AMalformedAddressIsRefusedWithoutItsPassword)
{
    const QString endereco = QStringLiteral("postgresql://clerk:Sx9pwV6@[::1/plant");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RMREPORT_DB_URL"), endereco);
    const QStringList mes{"--last-month", "--json", "-"};
    const Resultado execucoes[] = {
        Rodar(kBatch, QStringList{"--server", endereco} + mes),
        Rodar(kBatch, mes, env),
        Rodar(kHost, {"--headless", "--server", endereco}),
        Rodar(kHost, {"--headless"}, env),
        Rodar(kHost, {"--create-demo-server", endereco}),
    };
    for (const Resultado& r : execucoes) {
        EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(QStringLiteral("IPv6"))) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(QStringLiteral("clerk:****@"))) << r.erros.toStdString();
        EXPECT_FALSE(r.erros.contains(QStringLiteral("Sx9"))) << r.erros.toStdString();
        EXPECT_FALSE(r.erros.contains(QStringLiteral("pwV6"))) << r.erros.toStdString();
    }
}

// A FIFO would hold the command until someone writes into it.
TEST_F(Planta, SettingsFileThatIsNoRegularFileIsRefusedWithoutWaitingOnIt)
{
    const QString pasta = Pasta(QStringLiteral("especiais"));
    const QString fifo = QDir(pasta).filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << strerror(errno);
    const QString folder = Pasta(QStringLiteral("especiais/pasta.ini"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    const struct {
        QString caminho;
        const char* mensagem;
    } casos[] = {{fifo, "FIFO"}, {folder, "folder"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RMREPORT_SETTINGS"), c.caminho);
        const Resultado batch = Rodar(kBatch, Mes(QStringLiteral("summary"), {"--json", "-"}), env);
        const Resultado host = Rodar(kHost, {"--headless", "--db", s_arquivo}, env);
        for (const Resultado& r : {batch, host}) {
            EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
            EXPECT_TRUE(r.erros.contains(c.caminho)) << r.erros.toStdString();
            EXPECT_TRUE(r.erros.contains(QLatin1String(c.mensagem))) << r.erros.toStdString();
        }
    }
}

TEST_F(Planta, SettingsFileInAFolderOthersCanChangeOrBehindAForeignLinkIsRefused)
{
    const QString raiz = Pasta(QStringLiteral("pastas"));
    const QString boa = QDir(Pasta(QStringLiteral("pastas/boa"))).filePath(QStringLiteral("rmreport.ini"));
    Gravar(boa, "[database]\nbackend=sqlite\n");
    ASSERT_TRUE(QFile::setPermissions(boa, QFile::ReadOwner | QFile::WriteOwner));
    // A folder anyone may write, one that belongs to another user, and a
    // sticky shared folder with a link planted by another user.
    const QString aberta = Pasta(QStringLiteral("pastas/aberta"));
    const QString alheia = Pasta(QStringLiteral("pastas/alheia"));
    const QString compartilhada = Pasta(QStringLiteral("pastas/compartilhada"));
    for (const QString& pasta : {aberta, alheia}) {
        const QString ini = QDir(pasta).filePath(QStringLiteral("rmreport.ini"));
        ASSERT_TRUE(QFile::copy(boa, ini));
        ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(aberta).constData(), 0777), 0);
    ASSERT_EQ(::chown(QFile::encodeName(alheia).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(compartilhada).constData(), 01777), 0);
    const QString plantado = QDir(compartilhada).filePath(QStringLiteral("plantado.ini"));
    const QString meu = QDir(compartilhada).filePath(QStringLiteral("meu.ini"));
    ASSERT_TRUE(QFile::link(boa, plantado));
    ASSERT_TRUE(QFile::link(boa, meu));
    ASSERT_EQ(::lchown(QFile::encodeName(plantado).constData(), 65534, 65534), 0);
    const QString pelaAberta = QDir(raiz).filePath(QStringLiteral("pela-aberta"));
    ASSERT_TRUE(QFile::link(aberta, pelaAberta));
    const struct {
        const char* caso;
        QString caminho;
        int codigo;
        const char* mensagem;
    } casos[] = {
        {"own folder", boa, 0, nullptr},
        {"own link in a sticky folder", meu, 0, nullptr},
        {"folder others can write", QDir(aberta).filePath(QStringLiteral("rmreport.ini")), 1, "can be written by other users"},
        {"folder of another user", QDir(alheia).filePath(QStringLiteral("rmreport.ini")), 1, "belongs to another user"},
        {"through a link to a folder others can write", QDir(pelaAberta).filePath(QStringLiteral("rmreport.ini")), 1,
         "can be written by other users"},
        {"link of another user in a sticky folder", plantado, 1, "not followed"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RMREPORT_SETTINGS"), c.caminho);
        const Resultado batch = Rodar(kBatch, Mes(QStringLiteral("summary"), {"--json", "/dev/null"}), env);
        const Resultado host = Rodar(kHost, {"--headless", "--db", s_arquivo}, env);
        for (const Resultado& r : {batch, host}) {
            EXPECT_EQ(r.codigo, c.codigo) << r.erros.toStdString();
            if (c.mensagem) {
                EXPECT_TRUE(r.erros.contains(QLatin1String(c.mensagem))) << r.erros.toStdString();
                EXPECT_TRUE(r.erros.contains(c.caminho)) << r.erros.toStdString();
            }
        }
    }
}

// ---- The host's demo over what is already there ------------------------------------

TEST_F(Planta, CreateDemoNeverReplacesAFileUnlessToldAndThenOnlyWhenComplete)
{
    const QString pasta = Pasta(QStringLiteral("demo"));
    const QString planta = CopiaDaPlanta(pasta);
    const QString notas = QDir(pasta).filePath(QStringLiteral("notas.txt"));
    Gravar(notas, "minhas notas");
    const QString soSchema = QDir(pasta).filePath(QStringLiteral("outra.db"));
    Gravar(plantdb::schemaFile(soSchema, QStringLiteral("talvo_fin")), "um schema sozinho");
    const QStringList pequena{"--years", "0.05", "--companies", "1", "--scale", "0.1"};
    const auto antes = Retrato(pasta);
    for (const QString& alvo : {planta, notas, soSchema}) {
        SCOPED_TRACE(alvo.toStdString());
        const Resultado r = Rodar(kHost, QStringList{"--create-demo", alvo} + pequena);
        EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(QStringLiteral("--replace"))) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(QStringLiteral("already exists"))) << r.erros.toStdString();
        EXPECT_TRUE(Retrato(pasta) == antes) << "a file of the folder changed";
    }
    const Resultado pasta_ = Rodar(kHost, QStringList{"--create-demo", pasta, "--replace"} + pequena);
    EXPECT_EQ(pasta_.codigo, 1) << pasta_.erros.toStdString();

    const Resultado r = Rodar(kHost, QStringList{"--create-demo", planta, "--replace"} + pequena);
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(plantdb::sqliteFilesProblem(planta).isEmpty());
    EXPECT_NE(Conteudo(plantdb::schemaFile(planta, QStringLiteral("talvo_pec"))), antes.at(QStringLiteral("plant.talvo_pec.db")));
    // The demo ends on the day it is made: a period around that day has its rows, whatever the day.
    const QDate hoje = QDate::currentDate();
    const Resultado json = Rodar(kBatch, {"--db", planta, "--from", hoje.addDays(-60).toString(QStringLiteral("dd/MM/yyyy")), "--to",
                                          hoje.addDays(1).toString(QStringLiteral("dd/MM/yyyy")), "--json", "-"});
    EXPECT_EQ(json.codigo, 0) << json.erros.toStdString();
    for (const QString& nome : Entradas(pasta))
        EXPECT_FALSE(nome.startsWith(QLatin1Char('.'))) << nome.toStdString();
}

TEST_F(Planta, CreateDemoOnAFullDiskLeavesTheOldPlantAndNoNewFiles)
{
    const QString pasta = Pasta(QStringLiteral("demo-cheio"));
    SistemaPequeno disco(pasta);
    ASSERT_TRUE(disco.montado()) << "mount tmpfs: " << strerror(errno);
    const QString planta = QDir(pasta).filePath(QStringLiteral("plant.db"));
    Gravar(planta, "a planta de verdade");
    for (const QString& schema : plantdb::schemaNames())
        Gravar(plantdb::schemaFile(planta, schema), schema.toUtf8());
    const auto antes = Retrato(pasta);
    const Resultado r = Rodar(kHost, {"--create-demo", planta, "--replace"});
    EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
    EXPECT_TRUE(r.erros.contains(QStringLiteral("disk is full")) || DizACausa(r.erros, QStringLiteral("No space left on device")))
        << r.erros.toStdString();
    EXPECT_TRUE(Retrato(pasta) == antes) << Entradas(pasta).join(QLatin1Char(' ')).toStdString();
}

// The hidden entries of a folder: what builds of a demo leave there.
QStringList Ocultos(const QString& pasta)
{
    QStringList ocultos;
    for (const QString& nome : Entradas(pasta)) {
        if (nome.startsWith(QLatin1Char('.')))
            ocultos << nome;
    }
    return ocultos;
}

// Starts a long build of a demo and returns once it has made its first
// hidden file; `antes` are the hidden entries that were there already.
std::unique_ptr<QProcess> ConstrucaoIniciada(const QString& alvo, const QStringList& antes)
{
    auto p = std::make_unique<QProcess>();
    p->start(kHost, {"--create-demo", alvo, "--replace", "--years", "3", "--companies", "3"});
    const QString pasta = QFileInfo(alvo).absolutePath();
    for (int i = 0; i < 6000 && p->state() != QProcess::NotRunning; ++i) {
        if (Ocultos(pasta).size() > antes.size())
            return p;
        QThread::msleep(10);
    }
    ADD_FAILURE() << "the build of " << alvo.toStdString() << " made no hidden file";
    return p;
}

// A build that was killed leaves its hidden files; the next build in that
// folder removes them, but never those of a build whose maker still runs
// (here one stopped half-way), nor a file that only looks like one of them.
TEST_F(Planta, CreateDemoRemovesWhatAKilledBuildLeftButNotWhatARunningOneBuilds)
{
    const QString pasta = Pasta(QStringLiteral("restos"));
    const QString parecido = QDir(pasta).filePath(QStringLiteral(".rmdemo-notas.db"));
    Gravar(parecido, "minhas notas");
    const QStringList pequena{"--years", "0.05", "--companies", "1", "--scale", "0.1"};

    std::unique_ptr<QProcess> parada = ConstrucaoIniciada(QDir(pasta).filePath(QStringLiteral("parada.db")), Ocultos(pasta));
    ASSERT_EQ(::kill(static_cast<pid_t>(parada->processId()), SIGSTOP), 0);
    struct Continua {
        QProcess& p;
        ~Continua() { ::kill(static_cast<pid_t>(p.processId()), SIGCONT); }
    } continua{*parada};
    const QStringList daParada = Ocultos(pasta);

    std::unique_ptr<QProcess> morta = ConstrucaoIniciada(QDir(pasta).filePath(QStringLiteral("morta.db")), daParada);
    ::kill(static_cast<pid_t>(morta->processId()), SIGKILL);
    morta->waitForFinished(30000);
    ASSERT_GT(Ocultos(pasta).size(), daParada.size()) << "the killed build left nothing to remove";

    const Resultado r = Rodar(kHost, QStringList{"--create-demo", QDir(pasta).filePath(QStringLiteral("nova.db")), "--replace"} + pequena);
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(Ocultos(pasta), daParada);
    EXPECT_EQ(Conteudo(parecido), QByteArray("minhas notas"));

    ::kill(static_cast<pid_t>(parada->processId()), SIGCONT);
    ASSERT_TRUE(parada->waitForFinished(600000));
    EXPECT_EQ(parada->exitCode(), 0) << parada->readAllStandardError().toStdString();
    EXPECT_EQ(Ocultos(pasta), QStringList{QStringLiteral(".rmdemo-notas.db")});
    EXPECT_TRUE(plantdb::sqliteFilesProblem(QDir(pasta).filePath(QStringLiteral("parada.db"))).isEmpty());
}

// Another program keeps a file of the plant locked past the wait: the run
// ends naming the file whose lock it waited for, and writes nothing.
TEST_F(Planta, APlantFileAnotherProgramKeepsLockedIsNamedOnceTheWaitRunsOut)
{
    const QString pasta = Pasta(QStringLiteral("travada"));
    const QString planta = CopiaDaPlanta(pasta);
    const QString pec = plantdb::schemaFile(planta, QStringLiteral("talvo_pec"));
    const QString json = QDir(pasta).filePath(QStringLiteral("relatorio.json"));
    testsupport::SqliteLockHolder outro(pec, "EXCLUSIVE");
    ASSERT_TRUE(outro.holds());
    const Resultado r = Rodar(kBatch, {"--db", planta, "--last-month", "--json", json});
    EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
    EXPECT_TRUE(r.erros.contains(QStringLiteral("trava de escrita de ") + pec)) << r.erros.toStdString();
    EXPECT_FALSE(QFileInfo::exists(json));
}

// ---- The report's user on a server, where the module switches to the plant's role --

// The module's own connection logs in as the clerk and then takes the role
// talvo_user: the user a report names is the login, in its header, its JSON
// and its printed footer, never the role.
TEST(PgRelatorioUsuario, TheReportsUserIsTheLoginNotTheRoleTheModuleSwitchesTo)
{
    RM_REQUIRE_POSTGRES(testsupport::PgCluster::shared().start());
    plantdb::DemoOptions demo;
    demo.companies = 1;
    demo.years = 0.2;
    demo.scale = 0.2;
    testsupport::PgPlant plant(testsupport::PgCluster::shared(), &demo);
    const QString login = testsupport::PgCluster::clerk().toUpper();
    const QString pasta = Pasta(QStringLiteral("usuario"));
    const QStringList servidor{"--server", plant.url(testsupport::PgCluster::clerk()), "--last-month", "--company", "0"};
    const struct {
        const char* modo;
        const char* dados;
    } modos[] = {{"summary", "Q_Relatorio"}, {"analytical", "Q_Analitico"}};
    for (const auto& m : modos) {
        SCOPED_TRACE(m.modo);
        const QString pdf = QDir(pasta).filePath(QLatin1String(m.modo) + QStringLiteral(".pdf"));
        const QString json = QDir(pasta).filePath(QLatin1String(m.modo) + QStringLiteral(".json"));
        const Resultado r = Rodar(kBatch, servidor + QStringList{"--mode", m.modo, "--pdf", pdf, "--json", json});
        ASSERT_EQ(r.codigo, 0) << r.erros.toStdString();
        const QJsonArray linhas = QJsonDocument::fromJson(Conteudo(json)).object()[QLatin1String(m.dados)].toArray();
        ASSERT_FALSE(linhas.isEmpty());
        for (const QJsonValue& linha : linhas)
            EXPECT_EQ(linha.toObject()[QStringLiteral("P_USUARIO")].toString(), login);
        QProcess texto;
        texto.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(texto.waitForFinished(60000));
        const QString paginas = QString::fromUtf8(texto.readAllStandardOutput());
        EXPECT_TRUE(paginas.contains(login)) << paginas.left(400).toStdString();
        EXPECT_FALSE(paginas.contains(QStringLiteral("TALVO_USER"), Qt::CaseInsensitive));
    }
}

// A demo never goes over a server's plant: its rows would mix with the plant's.
TEST(PgDemoServer, ADatabaseThatHasThePlantsSchemasIsRefusedAndKeptAsItWas)
{
    RM_REQUIRE_POSTGRES(testsupport::PgCluster::shared().start());
    plantdb::DemoOptions demo;
    demo.companies = 1;
    demo.years = 0.1;
    demo.scale = 0.1;
    testsupport::PgPlant plant(testsupport::PgCluster::shared(), &demo);
    const QString admin = plant.settings().user;
    const QStringList contagem{"--server", plant.url(testsupport::PgCluster::clerk()), "--last-month", "--company", "0", "--json", "-"};
    const Resultado antes = Rodar(kBatch, contagem);
    ASSERT_EQ(antes.codigo, 0) << antes.erros.toStdString();
    for (const QStringList& extra : {QStringList(), QStringList{"--replace"}}) {
        SCOPED_TRACE(extra.join(QLatin1Char(' ')).toStdString());
        const Resultado r = Rodar(kHost, QStringList{"--create-demo-server", plant.url(admin), "--years", "0.1"} + extra);
        EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(QStringLiteral("already holds the plant's schemas")) || r.erros.contains(QStringLiteral("--replace")))
            << r.erros.toStdString();
    }
    const Resultado depois = Rodar(kBatch, contagem);
    EXPECT_EQ(depois.saida, antes.saida);
}

// The plant's schemas of a database, as another session sees them.
QStringList SchemasDaPlanta(const tdb::ConnectionSettings& s)
{
    QStringList schemas;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("schemas-da-planta"));
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setDatabaseName(s.database);
        if (db.open())
            schemas = plantdb::existingPostgresSchemas(db);
        else
            ADD_FAILURE() << db.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("schemas-da-planta"));
    return schemas;
}

// The server process of the demo's session once it writes the demo's rows
// (its schemas made before them): it then holds row locks on several tables
// of its own (the schemas' statements take them only on the catalogs and on
// the one table of seeded rules); 0 if it ends first.
qint64 SessaoGravandoLinhas(const testsupport::PgCluster& cluster, const QString& banco, const QProcess& demo)
{
    qint64 pid = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("sessao-da-demo"));
        const tdb::ConnectionSettings s = cluster.settings(QStringLiteral("postgres"));
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setDatabaseName(s.database);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        for (int i = 0; i < 6000 && pid == 0 && demo.state() != QProcess::NotRunning; ++i) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT l.pid FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                                     "WHERE a.datname = ? AND l.locktype = 'relation' AND l.mode = 'RowExclusiveLock' "
                                     "AND l.relation >= 16384 GROUP BY l.pid HAVING count(*) >= 8"));
            q.addBindValue(banco);
            if (q.exec() && q.next())
                pid = q.value(0).toLongLong();
            else
                QThread::msleep(10);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sessao-da-demo"));
    return pid;
}

// Interrupted while it writes the rows, by a TERM or by the end of its
// server session, the demo leaves the database as it found it: a second
// try fills it.
TEST(PgDemoServer, AnInterruptedDemoLeavesNothingAndASecondTryWorks)
{
    RM_REQUIRE_POSTGRES(testsupport::PgCluster::shared().start());
    testsupport::PgCluster& cluster = testsupport::PgCluster::shared();
    for (const char* interrupcao : {"TERM", "session ended"}) {
        SCOPED_TRACE(interrupcao);
        const QString banco = cluster.createDatabase();
        const tdb::ConnectionSettings s = cluster.settings(banco);
        const QString url = QStringLiteral("postgresql://%1@%2:%3/%4").arg(s.user, s.host).arg(s.port).arg(banco);
        QProcess demo;
        demo.start(kHost, {"--create-demo-server", url, "--years", "3", "--companies", "3"});
        const qint64 sessao = SessaoGravandoLinhas(cluster, banco, demo);
        ASSERT_NE(sessao, 0) << "no row of the demo seen: " << demo.readAllStandardError().toStdString();
        if (QLatin1String(interrupcao) == QLatin1String("TERM")) {
            ::kill(static_cast<pid_t>(demo.processId()), SIGTERM);
        } else {
            QProcess psql;
            psql.start(QStringLiteral("psql"), {"-X", "-h", s.host, "-p", QString::number(s.port), "-U", s.user, "-d", banco, "-c",
                                                QStringLiteral("SELECT pg_terminate_backend(%1)").arg(sessao)});
            ASSERT_TRUE(psql.waitForFinished(60000));
        }
        ASSERT_TRUE(demo.waitForFinished(60000));
        EXPECT_NE(demo.exitStatus() == QProcess::NormalExit ? demo.exitCode() : -1, 0);
        EXPECT_EQ(SchemasDaPlanta(s), QStringList());
        const Resultado segunda = Rodar(kHost, {"--create-demo-server", url, "--years", "0.1", "--companies", "1", "--scale", "0.1"});
        EXPECT_EQ(segunda.codigo, 0) << segunda.erros.toStdString();
        EXPECT_EQ(SchemasDaPlanta(s).size(), plantdb::schemaNames().size());
        cluster.dropDatabase(banco);
    }
}

} // namespace
