// Timings of the raw-material report data on the demo plant: the summary run
// (three report queries, the values by term and the split by bracket) and the
// analytical query, for the last year of a five-year history of two
// companies. Prints one plain line per measure:
//   summary_sqlite seconds=0.123 first=0.150 rows=42
// (seconds: the best of three runs; first: the first run), plus the
// analytical report from query to PDF and the preview's first page.
// Options: --db FILE reuses (or creates) the demo there. With RMBENCH_PG_URL
// set (postgresql://user@host:port/db holding the same demo) the PostgreSQL
// timings follow.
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
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

constexpr int kRepeticoes = 3;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

struct Medida {
    double melhor = 0;
    double primeira = 0;
    int linhas = 0;
};

// Runs `corrida` a few times; it returns the rows it produced.
Medida Medir(const std::function<int()>& corrida)
{
    Medida m;
    for (int i = 0; i < kRepeticoes; ++i) {
        QElapsedTimer t;
        t.start();
        m.linhas = corrida();
        const double s = t.nsecsElapsed() / 1e9;
        m.primeira = i == 0 ? s : m.primeira;
        m.melhor = i == 0 ? s : std::min(m.melhor, s);
    }
    return m;
}

void Imprimir(const QString& nome, const Medida& m)
{
    out() << nome << " seconds=" << QString::number(m.melhor, 'f', 3) << " first=" << QString::number(m.primeira, 'f', 3)
          << " rows=" << m.linhas << Qt::endl;
}

FiltrosRelatorio UltimoAno(const QDate& hoje)
{
    FiltrosRelatorio f;
    f.CodigoEmpresa = 0;
    f.DataInicial = hoje.addYears(-1).addDays(1);
    f.DataFinal = hoje;
    return f;
}

int CorridaSintetica(const FiltrosRelatorio& f, tdb::DataSet& prazos)
{
    DadosSintetico dados;
    dados.Executar(f, prazos);
    return dados.Q_Abate.rowCount() + dados.Q_Compras.rowCount() + dados.Q_ValorPorPrazo.rowCount()
        + dados.Q_ResumoPorPrazoPagamento.rowCount();
}

int CorridaAnalitica(const FiltrosRelatorio& f)
{
    DadosAnalitico dados;
    dados.Executar(f);
    return dados.Q_Analitico.rowCount();
}

// The analytical report of the year from query to finished PDF; returns pages.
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

// After the query and the layout, how long the preview's viewer takes to
// show the first page.
void MedirPrimeiraPagina(const QString& nome, const FiltrosRelatorio& f)
{
    DadosAnalitico dados;
    dados.Executar(f);
    RB_Analitico rb(dados, ComporCabecalhoAnalitico(TextosFiltroAnalitico{}));
    auto documento = rb.report().prepare();
    trep::Viewer viewer;
    viewer.resize(1280, 800);
    QElapsedTimer t;
    t.start();
    viewer.setDocument(documento);
    viewer.show();
    viewer.grab();  // paints the visible page for real
    out() << "preview_first_page_" << nome << " seconds=" << QString::number(t.nsecsElapsed() / 1e9, 'f', 3)
          << " pages=" << documento->pageCount() << Qt::endl;
}

// One backend: the database must already hold the demo that ends today.
void MedirBackend(const QString& nome, const tdb::ConnectionSettings& conexao, const QDate& hoje)
{
    tdb::Database database(QStringLiteral("Data_Base"));
    database.setConnectionSettings(conexao);
    tdb::Query prazos;
    CarregarPrazoPagamento(prazos);
    const FiltrosRelatorio f = UltimoAno(hoje);
    Imprimir(QStringLiteral("summary_") + nome, Medir([&] { return CorridaSintetica(f, prazos); }));
    // The two halves of the summary run, to see where the time goes.
    DadosSintetico partes;
    Imprimir(QStringLiteral("summary_queries_") + nome, Medir([&] {
        partes.AbrirDados(f);
        return partes.Q_Abate.rowCount() + partes.Q_Compras.rowCount();
    }));
    Imprimir(QStringLiteral("summary_split_") + nome, Medir([&] {
        partes.GerarResumoPorPrazo(f, prazos);
        return partes.Q_ValorPorPrazo.rowCount();
    }));
    Imprimir(QStringLiteral("analytical_") + nome, Medir([&] { return CorridaAnalitica(f); }));
    const QString pdf = QDir(QDir::tempPath()).filePath(QStringLiteral("rmbench_analitico.pdf"));
    const Medida m = Medir([&] { return CorridaAnaliticaPdf(f, pdf); });
    out() << "analytical_pdf_" << nome << " seconds=" << QString::number(m.melhor, 'f', 3)
          << " first=" << QString::number(m.primeira, 'f', 3) << " pages=" << m.linhas << Qt::endl;
    MedirPrimeiraPagina(nome, f);
    prazos.close();
    database.close();
}

QString ArquivoDemo(const QStringList& args)
{
    const int i = args.indexOf(QStringLiteral("--db"));
    if (i >= 0 && i + 1 < args.size())
        return args.at(i + 1);
    return QDir(QDir::tempPath()).filePath(QStringLiteral("rmbench_2c_5y.db"));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDate hoje = QDate::currentDate();
    const QString arquivo = ArquivoDemo(app.arguments());
    try {
        if (!QFileInfo::exists(arquivo)) {
            plantdb::DemoOptions demo;
            demo.companies = 2;
            demo.years = 5;
            demo.today = hoje;
            QElapsedTimer t;
            t.start();
            plantdb::createSqliteDemo(arquivo, demo);
            out() << "demo_sqlite seconds=" << QString::number(t.nsecsElapsed() / 1e9, 'f', 1) << " file=" << arquivo << Qt::endl;
        }
        tdb::ConnectionSettings sqlite;
        sqlite.backend = QStringLiteral("sqlite");
        sqlite.file = arquivo;
        MedirBackend(QStringLiteral("sqlite"), sqlite, hoje);

        const QString pg = qEnvironmentVariable("RMBENCH_PG_URL");
        if (!pg.isEmpty()) {
            tdb::ConnectionSettings postgres = tdb::ConnectionSettings::load();
            QString erro;
            if (!postgres.applyUrl(pg, &erro))
                throw std::runtime_error(erro.toStdString());
            MedirBackend(QStringLiteral("postgres"), postgres, hoje);
        }
    } catch (const std::exception& e) {
        QTextStream(stderr) << "bench_reporting: " << e.what() << Qt::endl;
        return 1;
    }
    return 0;
}
