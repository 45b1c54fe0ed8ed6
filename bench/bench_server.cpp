// Many clients at once on the plant's server: the one-year summary run by
// concurrent rmbatch processes on the primary, on a streaming standby and
// through a transaction-mode pooler, 10, 25 and 50 clients each:
//   target    clients   wall s    p50 s    p95 s   failed
//   primary        10    4.120    3.950    4.080        0
// "wall" is from the first start to the last end; p50/p95 are of the runs'
// own times. Every run must give the figures of the first one on the
// primary; one that does not counts as failed, as one that exits non-zero.
//
//   bench_server --rmbatch PATH [--clients 10,25,50] [--timeout S]
//   RMBENCH_SERVER_PRIMARY, RMBENCH_SERVER_STANDBY, RMBENCH_SERVER_POOLED:
//     postgresql://user@host:port/db of each target; a target without its
//     variable is left out. Loopback addresses only.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

struct Resultado {
    double parede = 0;
    std::vector<double> tempos;
    int falhas = 0;
};

double Percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

QStringList Argumentos(const QString& url)
{
    const QDate fim = QDate::currentDate();
    return {QStringLiteral("--server"), url, QStringLiteral("--company"), QStringLiteral("0"), QStringLiteral("--from"),
            fim.addYears(-1).addDays(1).toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("--to"),
            fim.toString(QStringLiteral("dd/MM/yyyy"))};
}

bool Loopback(const QString& url)
{
    const QString host = QUrl(url).host();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

// Runs `clientes` processes at once; each must end within `limiteMs`.
Resultado Medir(const QString& rmbatch, const QString& url, int clientes, int limiteMs, const QByteArray& esperado)
{
    Resultado r;
    std::vector<std::unique_ptr<QProcess>> processos;
    std::vector<QElapsedTimer> relogios(clientes);
    QElapsedTimer parede;
    parede.start();
    for (int i = 0; i < clientes; ++i) {
        processos.push_back(std::make_unique<QProcess>());
        relogios[i].start();
        processos.back()->start(rmbatch, Argumentos(url));
    }
    std::vector<bool> terminou(clientes, false);
    int restantes = clientes;
    while (restantes > 0 && parede.elapsed() < limiteMs) {
        for (int i = 0; i < clientes; ++i) {
            if (terminou[i] || !processos[i]->waitForFinished(10))
                continue;
            terminou[i] = true;
            --restantes;
            r.tempos.push_back(relogios[i].elapsed() / 1000.0);
            if (processos[i]->exitStatus() != QProcess::NormalExit || processos[i]->exitCode() != 0
                || (!esperado.isEmpty() && processos[i]->readAllStandardOutput() != esperado))
                ++r.falhas;
        }
    }
    for (int i = 0; i < clientes; ++i) {
        if (!terminou[i]) {
            processos[i]->kill();
            processos[i]->waitForFinished(5000);
            ++r.falhas;
        }
    }
    r.parede = parede.elapsed() / 1000.0;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString rmbatch;
    QList<int> clientes{10, 25, 50};
    int limite = 600;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rmbatch")) {
            rmbatch = args[i + 1];
        } else if (args[i] == QLatin1String("--clients")) {
            clientes.clear();
            for (const QString& n : args[i + 1].split(QLatin1Char(',')))
                clientes << n.toInt();
        } else if (args[i] == QLatin1String("--timeout")) {
            limite = args[i + 1].toInt();
        }
    }
    if (rmbatch.isEmpty()) {
        QTextStream(stderr) << "bench_server: --rmbatch PATH is required\n";
        return 2;
    }
    const QList<QPair<QString, QString>> alvos = {
        {QStringLiteral("primary"), qEnvironmentVariable("RMBENCH_SERVER_PRIMARY")},
        {QStringLiteral("standby"), qEnvironmentVariable("RMBENCH_SERVER_STANDBY")},
        {QStringLiteral("pooled"), qEnvironmentVariable("RMBENCH_SERVER_POOLED")},
    };
    // The figures every run must give: one run on the primary alone.
    QByteArray esperado;
    if (!alvos[0].second.isEmpty()) {
        QProcess p;
        p.start(rmbatch, Argumentos(alvos[0].second));
        if (p.waitForFinished(limite * 1000) && p.exitCode() == 0)
            esperado = p.readAllStandardOutput();
    }
    out() << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                 .arg(QStringLiteral("target"), -9)
                 .arg(QStringLiteral("clients"), 8)
                 .arg(QStringLiteral("wall s"), 9)
                 .arg(QStringLiteral("p50 s"), 9)
                 .arg(QStringLiteral("p95 s"), 9)
                 .arg(QStringLiteral("failed"), 7);
    out().flush();
    int falhas = 0;
    for (const auto& [nome, url] : alvos) {
        if (url.isEmpty())
            continue;
        if (!Loopback(url)) {
            out() << nome << ": not a loopback address, left out\n";
            continue;
        }
        for (int n : clientes) {
            const Resultado r = Medir(rmbatch, url, n, limite * 1000, esperado);
            falhas += r.falhas;
            out() << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                         .arg(nome, -9)
                         .arg(n, 8)
                         .arg(r.parede, 9, 'f', 3)
                         .arg(Percentil(r.tempos, 0.50), 9, 'f', 3)
                         .arg(Percentil(r.tempos, 0.95), 9, 'f', 3)
                         .arg(r.falhas, 7);
            out().flush();
        }
    }
    return falhas == 0 ? 0 : 1;
}
