// The batch command and the host program under faults, run as child processes
// the way a scheduler or an operator runs them: a full disk, a file-size limit,
// a broken or closed standard output, targets that are not regular files,
// links planted in a shared folder, bad numbers and settings files others may
// change. Every case checks the exit code, the message and what is left on disk.
#include "main/TestMain.h"
#include "plantdb/PlantDb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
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

TEST_F(Planta, FileSizeLimitLeavesTheOldFilesIntactAndFails)
{
    const QString pasta = Pasta(QStringLiteral("limite"));
    for (const Saida& s : kSaidas) {
        SCOPED_TRACE(s.opcao);
        const QString alvo = QDir(pasta).filePath(QLatin1String(s.nome));
        const QByteArray antigo = QByteArray("o arquivo bom de ontem ") + s.nome;
        Gravar(alvo, antigo);
        // ulimit -f in the child: writes past 4096 bytes fail with EFBIG.
        const Resultado r = Rodar(kBatch, Mes(QStringLiteral("analytical"), {QLatin1String(s.opcao), alvo}),
                                  QProcessEnvironment::systemEnvironment(), [] {
                                      ::signal(SIGXFSZ, SIG_IGN);
                                      const rlimit limite{4096, 4096};
                                      ::setrlimit(RLIMIT_FSIZE, &limite);
                                  });
        EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(alvo)) << r.erros.toStdString();
        EXPECT_TRUE(r.erros.contains(QStringLiteral("File too large"))) << r.erros.toStdString();
        EXPECT_EQ(Conteudo(alvo), antigo);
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

} // namespace
