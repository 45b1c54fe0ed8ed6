// Timings of the raw-material report data on the embedded (SQLite) and the
// server (PostgreSQL) database holding the same demo plant.
//
// For the summary run (three report queries, the values by term and the split
// by bracket) and the analytical query, over the last month, year and five
// years that end today, one line per report and period:
//   summary     1 year      0.180     0.250   1.39   ...
// SQLite and PostgreSQL are measured in turn (SQLite, PostgreSQL, SQLite, ...)
// so that a busy machine slows both alike. Each run opens its connection and
// runs the report once untimed (the module keeps its connection, so only its
// first report pays for cold caches) before the timed run; the seconds are
// the best of three timed runs (one when the first took longer than
// kCorridaLonga), and "cold" is the ratio of the untimed first runs. Then
// the same for a larger plant over one year, with its growth against the
// bench plant's year; the bench plant's year on PostgreSQL without planner
// statistics against the analysed plant; and the analytical report from
// query to PDF and the preview's first page on each backend.
//
//   bench_reporting [--db FILE] [--scaled-db FILE] [--company N]
//     --db         the bench plant on SQLite (created here, 5 years and 2
//                  companies ending today, when the file does not exist)
//     --scaled-db  the larger plant on SQLite (no larger-plant lines without it)
//     --company    the company of every run, 0 (the default) for all
//   RMBENCH_PG_URL, RMBENCH_PG_SCALED_URL: postgresql://user@host:port/db
//     holding the same two plants; without them only SQLite is measured.
//   RMBENCH_PG_NOSTATS_URL: the bench plant on PostgreSQL with its planner
//     statistics taken away (no line without it).
#include "plantdb/PlantDb.h"
#include "platform/db/ConnectionSettings.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "reporting/DadosAnalitico.h"
#include "reporting/DadosSintetico.h"
#include "reporting/PrazoPagamento.h"
#include "reporting/RB_Analitico.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int kRepeticoes = 3;
constexpr double kCorridaLonga = 30.0;  // seconds: a first run this long is not repeated

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QString Segundos(double s, int casas = 3)
{
    return QString::number(s, 'f', casas);
}

// The machine's load average, read at the start and the end of the run: the
// timings mean little without it on a shared machine.
QString Carga()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

struct Backend {
    QString nome;
    tdb::ConnectionSettings conexao;
};

// The module's connection "Data_Base" on one backend, with the bracket
// dataset the summary run reads, for the span of one measured run.
class Sessao {
public:
    explicit Sessao(const tdb::ConnectionSettings& conexao) : m_database(QStringLiteral("Data_Base"))
    {
        m_database.setConnectionSettings(conexao);
        CarregarPrazoPagamento(m_prazos);
    }
    ~Sessao()
    {
        m_prazos.close();
        m_database.close();
    }
    Sessao(const Sessao&) = delete;
    Sessao& operator=(const Sessao&) = delete;

    tdb::Query& prazos() { return m_prazos; }

private:
    tdb::Database m_database;
    tdb::Query m_prazos;
};

// A measured run: it gets the session and returns the rows it produced.
using Corrida = std::function<int(Sessao&)>;

struct Medida {
    double melhor = -1;  // seconds; negative until a run was made
    double fria = -1;    // the best first run on a new connection
    int corridas = 0;
    int linhas = 0;
};

double Decorridos(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

// Runs `corrida` on every backend in turn, up to kRepeticoes rounds. The
// connection is opened and warmed before the clock starts.
std::vector<Medida> MedirEmTurnos(const std::vector<Backend>& backends, const Corrida& corrida)
{
    std::vector<Medida> medidas(backends.size());
    for (int rodada = 0; rodada < kRepeticoes; ++rodada) {
        for (size_t b = 0; b < backends.size(); ++b) {
            Medida& m = medidas[b];
            if (rodada > 0 && m.melhor > kCorridaLonga)
                continue;
            Sessao sessao(backends[b].conexao);
            QElapsedTimer t;
            t.start();
            corrida(sessao);
            const double fria = Decorridos(t);
            m.fria = m.fria < 0 ? fria : std::min(m.fria, fria);
            t.restart();
            m.linhas = corrida(sessao);
            const double s = Decorridos(t);
            m.melhor = m.melhor < 0 ? s : std::min(m.melhor, s);
            ++m.corridas;
        }
    }
    return medidas;
}

int CorridaSintetica(const FiltrosRelatorio& f, Sessao& sessao)
{
    DadosSintetico dados;
    dados.Executar(f, sessao.prazos());
    return dados.Q_Abate.rowCount() + dados.Q_Compras.rowCount() + dados.Q_ValorPorPrazo.rowCount()
        + dados.Q_ResumoPorPrazoPagamento.rowCount();
}

int CorridaAnalitica(const FiltrosRelatorio& f)
{
    DadosAnalitico dados;
    dados.Executar(f);
    return dados.Q_Analitico.rowCount();
}

// The analytical report from query to finished PDF; returns pages.
int CorridaAnaliticaPdf(const FiltrosRelatorio& f, const QString& arquivo)
{
    DadosAnalitico dados;
    dados.Executar(f);
    RB_Analitico rb(dados, ComporCabecalhoAnalitico(TextosFiltroAnalitico{}));
    trep::Report& report = rb.report();
    report.setDeviceType(trep::Report::DeviceType::PDFFile);
    report.setOutputFileName(arquivo);
    report.print();
    return report.document() ? report.document()->pageCount() : 0;
}

struct Periodo {
    QString nome;
    FiltrosRelatorio filtros;
};

Periodo PeriodoAte(const QString& nome, const QDate& inicial, const QDate& hoje, double empresa)
{
    Periodo p{nome, {}};
    p.filtros.CodigoEmpresa = empresa;
    p.filtros.DataInicial = inicial;
    p.filtros.DataFinal = hoje;
    return p;
}

struct Relatorio {
    QString nome;
    std::function<int(const FiltrosRelatorio&, Sessao&)> corrida;
};

const std::vector<Relatorio>& Relatorios()
{
    static const std::vector<Relatorio> relatorios = {
        {QStringLiteral("summary"), [](const FiltrosRelatorio& f, Sessao& s) { return CorridaSintetica(f, s); }},
        {QStringLiteral("analytical"), [](const FiltrosRelatorio& f, Sessao&) { return CorridaAnalitica(f); }},
    };
    return relatorios;
}

// The ratio column compares the second backend with the first.
void Cabecalho(const std::vector<Backend>& backends, const QString& razao = QStringLiteral("pg/sqlite"))
{
    out() << QStringLiteral("%1 %2").arg(QStringLiteral("report"), -11).arg(QStringLiteral("period"), -9);
    for (const Backend& b : backends)
        out() << QStringLiteral(" %1").arg(b.nome + QStringLiteral("_s"), 11);
    if (backends.size() == 2)
        out() << QStringLiteral(" %1").arg(razao, 9);
    for (const Backend& b : backends)
        out() << QStringLiteral(" %1").arg(QStringLiteral("rows_") + b.nome, 13);
    out() << QStringLiteral(" runs") << (backends.size() == 2 ? QStringLiteral("  cold ") + razao : QString()) << Qt::endl;
}

// One table line; returns the measures for a later comparison.
std::vector<Medida> Linha(const std::vector<Backend>& backends, const Relatorio& relatorio, const Periodo& periodo)
{
    const std::vector<Medida> m = MedirEmTurnos(backends, [&](Sessao& s) { return relatorio.corrida(periodo.filtros, s); });
    out() << QStringLiteral("%1 %2").arg(relatorio.nome, -11).arg(periodo.nome, -9);
    for (const Medida& x : m)
        out() << QStringLiteral(" %1").arg(Segundos(x.melhor), 11);
    if (m.size() == 2)
        out() << QStringLiteral(" %1").arg(QString::number(m[1].melhor / std::max(m[0].melhor, 1e-6), 'f', 2), 9);
    for (const Medida& x : m)
        out() << QStringLiteral(" %1").arg(x.linhas, 13);
    QStringList corridas;
    for (const Medida& x : m)
        corridas << QString::number(x.corridas);
    out() << QLatin1Char(' ') << corridas.join(QLatin1Char('/'));
    if (m.size() == 2)
        out() << QStringLiteral("  %1").arg(QString::number(m[1].fria / std::max(m[0].fria, 1e-6), 'f', 2));
    if (m.size() == 2 && m[0].linhas != m[1].linhas)
        out() << QStringLiteral("  ROWS DIFFER");
    out() << Qt::endl;
    return m;
}

// After the query and the layout, how long the preview's viewer takes to
// show the first page.
void MedirPdfEPrimeiraPagina(const Backend& backend, const FiltrosRelatorio& f)
{
    Sessao sessao(backend.conexao);
    const QString pdf = QDir(QDir::tempPath()).filePath(QStringLiteral("rmbench_analitico_%1.pdf").arg(backend.nome));
    QElapsedTimer t;
    t.start();
    const int paginas = CorridaAnaliticaPdf(f, pdf);
    out() << "analytical_pdf_" << backend.nome << " seconds=" << Segundos(t.nsecsElapsed() / 1e9) << " pages=" << paginas
          << " bytes=" << QFileInfo(pdf).size() << Qt::endl;

    DadosAnalitico dados;
    dados.Executar(f);
    RB_Analitico rb(dados, ComporCabecalhoAnalitico(TextosFiltroAnalitico{}));
    auto documento = rb.report().prepare();
    trep::Viewer viewer;
    viewer.resize(1280, 800);
    t.restart();
    viewer.setDocument(documento);
    viewer.show();
    viewer.grab();  // paints the visible page for real
    out() << "preview_first_page_" << backend.nome << " seconds=" << Segundos(t.nsecsElapsed() / 1e9)
          << " pages=" << documento->pageCount() << Qt::endl;
}

QString Argumento(const QStringList& args, const QString& nome)
{
    const int i = args.indexOf(nome);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

tdb::ConnectionSettings Sqlite(const QString& arquivo)
{
    tdb::ConnectionSettings s;
    s.backend = QStringLiteral("sqlite");
    s.file = arquivo;
    return s;
}

std::optional<tdb::ConnectionSettings> Postgres(const char* variavel)
{
    const QString url = qEnvironmentVariable(variavel);
    if (url.isEmpty())
        return std::nullopt;
    tdb::ConnectionSettings s = tdb::ConnectionSettings::load();
    QString erro;
    if (!s.applyUrl(url, &erro))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(QLatin1String(variavel), erro).toStdString());
    return s;
}

std::vector<Backend> Backends(const QString& arquivo, const char* variavel)
{
    std::vector<Backend> backends{{QStringLiteral("sqlite"), Sqlite(arquivo)}};
    if (const auto pg = Postgres(variavel))
        backends.push_back({QStringLiteral("postgres"), *pg});
    return backends;
}

void Executar(const QStringList& args, const QDate& hoje)
{
    QString arquivo = Argumento(args, QStringLiteral("--db"));
    if (arquivo.isEmpty())
        arquivo = QDir(QDir::tempPath()).filePath(QStringLiteral("rmbench_2c_5y.db"));
    const double empresa = Argumento(args, QStringLiteral("--company")).toDouble();
    if (!QFileInfo::exists(arquivo)) {
        plantdb::DemoOptions demo;
        demo.companies = 2;
        demo.years = 5;
        demo.today = hoje;
        QElapsedTimer t;
        t.start();
        plantdb::createSqliteDemo(arquivo, demo);
        out() << "demo_sqlite seconds=" << Segundos(t.nsecsElapsed() / 1e9, 1) << " file=" << arquivo << Qt::endl;
    }
    out() << "load_at_start=" << Carga() << " company=" << empresa << Qt::endl;

    const std::vector<Backend> bancada = Backends(arquivo, "RMBENCH_PG_URL");
    const std::vector<Periodo> periodos = {
        PeriodoAte(QStringLiteral("1 month"), hoje.addMonths(-1).addDays(1), hoje, empresa),
        PeriodoAte(QStringLiteral("1 year"), hoje.addYears(-1).addDays(1), hoje, empresa),
        PeriodoAte(QStringLiteral("5 years"), hoje.addYears(-5).addDays(1), hoje, empresa),
    };
    out() << "bench plant (5 years, 2 companies): best of " << kRepeticoes << ", backends in turn" << Qt::endl;
    Cabecalho(bancada);
    std::vector<std::vector<Medida>> ano;  // per report, the bench plant's year
    for (const Relatorio& r : Relatorios()) {
        for (const Periodo& p : periodos) {
            const auto m = Linha(bancada, r, p);
            if (p.nome == QLatin1String("1 year"))
                ano.push_back(m);
        }
    }

    const QString maior = Argumento(args, QStringLiteral("--scaled-db"));
    if (!maior.isEmpty()) {
        const std::vector<Backend> escala = Backends(maior, "RMBENCH_PG_SCALED_URL");
        out() << "larger plant (1 year, 2 companies, ten times the volume): one year, growth against the bench plant's year"
              << Qt::endl;
        Cabecalho(escala);
        for (size_t r = 0; r < Relatorios().size(); ++r) {
            const auto m = Linha(escala, Relatorios()[r], periodos[1]);
            QStringList crescimento;
            for (size_t b = 0; b < m.size() && b < ano[r].size(); ++b)
                crescimento << escala[b].nome + QStringLiteral("=") + QString::number(m[b].melhor / std::max(ano[r][b].melhor, 1e-6), 'f', 1) + QStringLiteral("x");
            out() << "  growth " << Relatorios()[r].nome << ": " << crescimento.join(QLatin1Char(' ')) << Qt::endl;
        }
    }

    const auto semEstatisticas = Postgres("RMBENCH_PG_NOSTATS_URL");
    if (semEstatisticas && bancada.size() == 2) {
        const std::vector<Backend> planos{{QStringLiteral("pg"), bancada[1].conexao}, {QStringLiteral("nostats"), *semEstatisticas}};
        out() << "bench plant on PostgreSQL without planner statistics (as a bulk load leaves it) against the analysed one: one year"
              << Qt::endl;
        Cabecalho(planos, QStringLiteral("nostats/pg"));
        for (const Relatorio& r : Relatorios())
            Linha(planos, r, periodos[1]);
    }

    for (const Backend& b : bancada)
        MedirPdfEPrimeiraPagina(b, periodos[1].filtros);
    out() << "load_at_end=" << Carga() << Qt::endl;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        Executar(app.arguments(), QDate::currentDate());
    } catch (const std::exception& e) {
        QTextStream(stderr) << "bench_reporting: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
