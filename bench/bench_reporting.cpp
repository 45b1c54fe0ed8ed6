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
// the same for a larger plant (ten times the volume) over one year and over
// five, with the growth against the bench plant's year and of five years
// against one.
//
// Each report is also set against its floor: one plain pass over every set
// the report reads for the period (its lines, and the payment entries,
// planned forms, quartering, routine per settlement, suppliers, purchases and
// payables it prices and dates them with), each set read once and summed,
// none joined to another, measured on the same connection in the same turns.
// Then rmbatch as a user runs it, one process per report (connection,
// catalogue and planning included), summary and analytical of a year for
// company 1: on SQLite, on the server directly and through a transaction
// pooler, with the cost of a new server session; and the peak memory (RSS)
// of rmbatch writing the analytical PDF of the larger plant over one year
// and over all its years, with its pages, on each backend. Then every report
// statement (summary, analytical, charts, drill-downs) on each server plant
// restored without planner statistics against the analysed plant; and the
// analytical report from query to PDF and the preview's first page on each
// backend.
//
//   bench_reporting [--db FILE] [--scaled-db FILE] [--company N]
//     --db         the bench plant on SQLite (created here, 5 years and 2
//                  companies ending today, when the file does not exist)
//     --scaled-db  the larger plant on SQLite (no larger-plant lines without it)
//     --company    the company of every run, 0 (the default) for all
//   RMBENCH_PG_URL, RMBENCH_PG_SCALED_URL: postgresql://user@host:port/db
//     holding the same two plants; without them only SQLite is measured.
//   RMBENCH_PG_NOSTATS_URL, RMBENCH_PG_SCALED_NOSTATS_URL: the two plants
//     restored on PostgreSQL without planner statistics (no lines without them).
//   RMBENCH_SERVER_POOLED: the bench plant through a transaction pooler (no
//     pooled column without it).
#include "plantdb/PlantDb.h"
#include "platform/db/ConnectionSettings.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "reporting/DadosAnalitico.h"
#include "reporting/DadosDetalhe.h"
#include "reporting/DadosGraficos.h"
#include "reporting/DadosSintetico.h"
#include "reporting/DetalheResumo.h"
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

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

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
    const tdb::Dialect& dialeto() { return m_database.dialect(); }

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

// ---- Floors: every set a report reads, each read plainly once ------------------
//
// A report reads its lines and, for them, the sets it prices and dates them
// with. The floor reads each of those sets once for the period, the plainest
// way (from the period's own rows through their keys), and only sums it: no
// set is joined to another, nothing is grouped per key, no sub-select runs
// per row. One statement per report, one branch per set.

// The company filter on `coluna`, as the reports write it.
QString Empresa(const QString& coluna)
{
    return QStringLiteral("((:CODIGO_EMPRESA = 0 AND %1 IS NOT NULL) OR %1 = :CODIGO_EMPRESA)").arg(coluna);
}

// The period with the last day extended to its final second.
QString AteOFimDoDia(const tdb::Dialect& d, const QString& coluna)
{
    return coluna + " BETWEEN :DATA_INICIAL AND " + d.endOfDay(":DATA_FINAL");
}

QString NoPeriodo(const QString& coluna)
{
    return coluna + " BETWEEN :DATA_INICIAL AND :DATA_FINAL";
}

// The joined slaughter lines the summary prices (settled, not cancelled)
// that pass `condicao`, read from `primeira` (LA: the lots of a lot period,
// OC: the orders of a slaughter period). CROSS JOIN keeps that order on
// SQLite: left to itself, SQLite starts from the six species and reads the
// period's lots once per species, a floor six times too high.
QString PisoLinhas(const QString& primeira, const QString& condicao)
{
    const QString origem = primeira == QLatin1String("LA")
                               ? QStringLiteral("TALVO_PEC.LOTE_ABATE LA CROSS JOIN TALVO_PEC.ORDEM_COMPRA_GADO OC")
                               : QStringLiteral("TALVO_PEC.ORDEM_COMPRA_GADO OC CROSS JOIN TALVO_PEC.LOTE_ABATE LA");
    return "SELECT COUNT(*) N, SUM(LO.PESO * LO.VALOR_UNITARIO) S"
           " FROM " + origem +
           " CROSS JOIN TALVO_PEC.ACERTO_LOTE AL CROSS JOIN TALVO_PEC.ACERTO A"
           " CROSS JOIN TALVO_PEC.LOTE_ABATE_PRECO LO CROSS JOIN TALVO_PEC.CLASSIFICACAO_PESAGEM CA"
           " CROSS JOIN TALVO_PEC.ESPECIE_GADO E CROSS JOIN TALVO_PEC.GRUPO_ESPECIE GE CROSS JOIN TALVO_PEC.GENERO G"
           " CROSS JOIN TALVO_FIS.EMPRESA EMP"
           " WHERE OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO AND AL.ID_LOTE_ABATE = LA.ID_LOTE_ABATE"
           " AND A.ID_ACERTO = AL.ID_ACERTO AND LO.ID_LOTE_ABATE = LA.ID_LOTE_ABATE"
           " AND CA.ID_CLASSIFICACAO_PESAGEM = LO.ID_CLASSIFICACAO_PESAGEM AND E.ID_ESPECIE_GADO = CA.ID_ESPECIE_GADO"
           " AND GE.ID_GRUPO_ESPECIE = E.ID_GRUPO_ESPECIE AND G.ID_GENERO = E.ID_GENERO"
           " AND EMP.CODIGO_EMPRESA = OC.CODIGO_EMPRESA AND " + Empresa("OC.CODIGO_EMPRESA") +
           " AND " + condicao + " AND A.CANCELADO = 0 AND LO.QUANTIDADE > 0";
}

// The lines the analytical report reads: on the order's pricing basis, by
// slaughter date, settled or not.
QString PisoLinhasAnalitico()
{
    return "SELECT COUNT(*) N, SUM(LO.PESO * LO.VALOR_UNITARIO) S"
           " FROM TALVO_PEC.ORDEM_COMPRA_GADO OC"
           " CROSS JOIN TALVO_PEC.LOTE_ABATE LA CROSS JOIN TALVO_PEC.LOTE_ABATE_PRECO LO"
           " CROSS JOIN TALVO_PEC.CLASSIFICACAO_PESAGEM CA"
           " WHERE LA.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO AND LO.ID_LOTE_ABATE = LA.ID_LOTE_ABATE"
           " AND CA.ID_CLASSIFICACAO_PESAGEM = LO.ID_CLASSIFICACAO_PESAGEM"
           " AND LO.TIPO_PESO = CASE WHEN OC.PESO_MORTO = 1 THEN 'M' ELSE 'V' END"
           " AND " + Empresa("OC.CODIGO_EMPRESA") + " AND " + NoPeriodo("OC.DATA_ABATE");
}

// The orders of the slaughter period, the start of every per-order set.
const QString kOrdensDoPeriodo = QStringLiteral(" FROM TALVO_PEC.ORDEM_COMPRA_GADO OC");
QString OrdensDoPeriodo()
{
    return Empresa("OC.CODIGO_EMPRESA") + " AND " + NoPeriodo("OC.DATA_ABATE");
}

// The payment entries of the orders' settlements, with their payables.
QString PisoLancamentos(const tdb::Dialect& d)
{
    return "SELECT COUNT(*) N, SUM(" + d.secondDiff("TP.DATA_VENCIMENTO_ORIGINAL", "TP.DATA_EMISSAO") + ") S"
           + kOrdensDoPeriodo +
           " CROSS JOIN TALVO_PEC.ACERTO A CROSS JOIN TALVO_PEC.ACERTO_FORMA_PAGAMENTO AFP"
           " LEFT JOIN TALVO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = AFP.SEQUENCIAL_TITULO_PAGAR"
           " WHERE A.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO AND AFP.ID_ACERTO = A.ID_ACERTO AND "
           + OrdensDoPeriodo();
}

// The orders' planned payment forms.
QString PisoFormasPrevistas()
{
    return "SELECT COUNT(*) N, SUM(FP.DIAS) S" + kOrdensDoPeriodo +
           " CROSS JOIN TALVO_PEC.FORMA_PAGAMENTO_ORDEM_COMPRA PO CROSS JOIN TALVO_MAT.FORMA_PAGAMENTO FP"
           " WHERE PO.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO"
           " AND FP.CODIGO_FORMA_PAGAMENTO = PO.CODIGO_FORMA_PAGAMENTO AND " + OrdensDoPeriodo();
}

// The quartering of the lots of the lot period.
QString PisoQuarteio(const tdb::Dialect& d)
{
    return "SELECT COUNT(*) N, SUM(Q.PESO) S FROM TALVO_PEC.LOTE_ABATE LA CROSS JOIN TALVO_PEC.ORDEM_COMPRA_GADO OC"
           " CROSS JOIN TALVO_PEC.REGISTRO_ABATE RA CROSS JOIN TALVO_PCP.QUARTEIO Q"
           " WHERE OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO AND RA.ID_LOTE_ABATE = LA.ID_LOTE_ABATE"
           " AND Q.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE AND " + Empresa("OC.CODIGO_EMPRESA") + " AND "
           + AteOFimDoDia(d, "LA.DATA");
}

// The plant's routine once per settlement of the lot period's lots.
QString PisoRotinaAcerto(const tdb::Dialect& d)
{
    return "SELECT COUNT(*) N, SUM(" + d.function("talvo_pec.pkg_acerto.valor_total_acerto", {"K.ID_ACERTO"}) + ") S"
           " FROM (SELECT DISTINCT AL.ID_ACERTO FROM TALVO_PEC.LOTE_ABATE LA"
           " CROSS JOIN TALVO_PEC.ORDEM_COMPRA_GADO OC CROSS JOIN TALVO_PEC.ACERTO_LOTE AL"
           " WHERE OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO AND AL.ID_LOTE_ABATE = LA.ID_LOTE_ABATE AND "
           + Empresa("OC.CODIGO_EMPRESA") + " AND " + AteOFimDoDia(d, "LA.DATA") + ") K";
}

// The settlements of the orders and their totals.
QString PisoAcertos()
{
    return "SELECT COUNT(*) N, SUM(A.VALOR_TOTAL) S" + kOrdensDoPeriodo +
           " CROSS JOIN TALVO_PEC.ACERTO A WHERE A.ID_ORDEM_COMPRA_GADO = OC.ID_ORDEM_COMPRA_GADO"
           " AND A.CANCELADO = 0 AND " + OrdensDoPeriodo();
}

// The orders' suppliers with their cities, the advisers, the freight and
// the commission.
QString PisoFornecedoresOrdens()
{
    return "SELECT COUNT(*) N, SUM(OC.VALOR_FRETE + OC.VALOR_COMISSAO_CABECA + OC.KM_NEGOCIADO) S" + kOrdensDoPeriodo +
           " CROSS JOIN TALVO_MAT.FORNECEDOR F"
           " LEFT JOIN TALVO_FIN.CEP CEP ON CEP.CEP = F.CEP"
           " LEFT JOIN TALVO_FIN.CIDADE CID ON CID.CODIGO = CEP.CODIGO_CIDADE"
           " LEFT JOIN TALVO_PEC.ASSESSOR ASS ON ASS.ID_ASSESSOR = OC.ID_ASSESSOR"
           " WHERE F.CODIGO_FORNECEDOR = OC.CODIGO_PECUARISTA AND " + OrdensDoPeriodo();
}

// The received invoice items of `periodo`, of the reception types `tipos`.
QString PisoCompras(const QString& periodo, const QString& tipos)
{
    return "SELECT COUNT(*) N, SUM(I.VALOR_UNITARIO * I.PESO) S FROM TALVO_PCP.RECEPCAO_MATERIA_PRIMA R"
           " JOIN TALVO_MAT.NOTA_ENTRADA_ITEM I ON I.SEQUENCIAL_NOTA_ENTRADA = R.SEQUENCIAL_NOTA_ENTRADA"
           " AND I.SEQUENCIAL_ITEM = R.SEQUENCIAL_ITEM"
           " JOIN TALVO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
           " JOIN TALVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
           " WHERE " + Empresa("N.CODIGO_EMPRESA") + " AND " + periodo + tipos;
}

// The payables of the invoices received in the period (their terms).
QString PisoTitulosCompras(const tdb::Dialect& d)
{
    return "SELECT COUNT(*) N, SUM(" + d.secondDiff("TP.DATA_VENCIMENTO_ORIGINAL", "TP.DATA_EMISSAO") + ") S"
           " FROM TALVO_PCP.RECEPCAO_MATERIA_PRIMA R"
           " JOIN TALVO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = R.SEQUENCIAL_NOTA_ENTRADA"
           " JOIN TALVO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
           " WHERE " + Empresa("N.CODIGO_EMPRESA") + " AND " + NoPeriodo("R.DATA_RECEPCAO");
}

// The suppliers of the invoices received in the period, with their cities.
QString PisoFornecedoresCompras()
{
    return "SELECT COUNT(*) N, SUM(CID.ID_CIDADE) S FROM TALVO_PCP.RECEPCAO_MATERIA_PRIMA R"
           " JOIN TALVO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = R.SEQUENCIAL_NOTA_ENTRADA"
           " JOIN TALVO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
           " JOIN TALVO_FIN.CEP CEP ON CEP.CEP = F.CEP"
           " JOIN TALVO_FIN.CIDADE CID ON CID.CODIGO = CEP.CODIGO_CIDADE"
           " JOIN TALVO_MAT.ESTADO EST ON EST.UF = CID.UF"
           " WHERE " + Empresa("N.CODIGO_EMPRESA") + " AND " + NoPeriodo("R.DATA_RECEPCAO");
}

// The sets as one statement: each branch read and summed on its own.
QStringList PisoDosConjuntos(const QStringList& conjuntos)
{
    QStringList sql{"SELECT SUM(C.N), SUM(C.S) FROM ("};
    for (int i = 0; i < conjuntos.size(); ++i)
        sql << (i == 0 ? QStringLiteral("  ") : QStringLiteral("  UNION ALL ")) + conjuntos.at(i);
    sql << ") C";
    return sql;
}

// Runs a floor statement with the run's values; returns the rows it counted.
int PassarPiso(const QStringList& sql, const FiltrosRelatorio& f)
{
    tdb::Query q;
    q.setSql(sql);
    q.setParam(QStringLiteral("CODIGO_EMPRESA"), f.CodigoEmpresa);
    q.setParam(QStringLiteral("DATA_INICIAL"), QDateTime(f.DataInicial, QTime(0, 0)));
    q.setParam(QStringLiteral("DATA_FINAL"), QDateTime(f.DataFinal, QTime(0, 0)));
    q.open();
    return q.isEmpty() ? 0 : q.field(0).AsInteger();
}

// The summary: its lines (the lot period's, then the slaughter period's not
// among them, as the report reads them), the payment entries and planned
// forms of the orders, the lots' quartering, the plant's routine per
// settlement, the purchases of the purchase block and of the split, and
// the purchases' payables for their terms.
int PisoSintetico(const FiltrosRelatorio& f, const tdb::Dialect& d)
{
    const QString porLote = AteOFimDoDia(d, "LA.DATA");
    return PassarPiso(PisoDosConjuntos({
                          PisoLinhas(QStringLiteral("LA"), porLote),
                          PisoLinhas(QStringLiteral("OC"), NoPeriodo("OC.DATA_ABATE") + " AND NOT (" + porLote + ")"),
                          PisoLancamentos(d),
                          PisoFormasPrevistas(),
                          PisoQuarteio(d),
                          PisoRotinaAcerto(d),
                          PisoCompras(AteOFimDoDia(d, "R.DATA_RECEPCAO"), " AND R.TIPO_RECEPCAO IN ('R', 'C', 'M')"),
                          PisoCompras(NoPeriodo("R.DATA_RECEPCAO"), QString()),
                          PisoTitulosCompras(d),
                      }),
                      f);
}

// The analytical report: its lines, the orders' settlements, payment
// entries and planned forms, the orders' suppliers, cities, advisers,
// freight and commission, and the purchases with their payables, suppliers
// and cities.
int PisoAnalitico(const FiltrosRelatorio& f, const tdb::Dialect& d)
{
    return PassarPiso(PisoDosConjuntos({
                          PisoLinhasAnalitico(),
                          PisoAcertos(),
                          PisoLancamentos(d),
                          PisoFormasPrevistas(),
                          PisoFornecedoresOrdens(),
                          PisoCompras(NoPeriodo("R.DATA_RECEPCAO"), " AND R.TIPO_RECEPCAO IN ('R', 'C', 'M')"),
                          PisoTitulosCompras(d),
                          PisoFornecedoresCompras(),
                      }),
                      f);
}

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
    std::function<int(const FiltrosRelatorio&, Sessao&)> piso;
};

const std::vector<Relatorio>& Relatorios()
{
    static const std::vector<Relatorio> relatorios = {
        {QStringLiteral("summary"), [](const FiltrosRelatorio& f, Sessao& s) { return CorridaSintetica(f, s); },
         [](const FiltrosRelatorio& f, Sessao& s) { return PisoSintetico(f, s.dialeto()); }},
        {QStringLiteral("analytical"), [](const FiltrosRelatorio& f, Sessao&) { return CorridaAnalitica(f); },
         [](const FiltrosRelatorio& f, Sessao& s) { return PisoAnalitico(f, s.dialeto()); }},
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

// Each report against its floor, per backend and period, printed at the end.
struct ContraPiso {
    QString relatorio, periodo, backend;
    double segundos = 0, piso = 0;
};

std::vector<ContraPiso>& Pisos()
{
    static std::vector<ContraPiso> pisos;
    return pisos;
}

// One table line; returns the measures for a later comparison. With
// `comPiso`, the floor is measured in the same turns and kept for the
// floor table.
std::vector<Medida> Linha(const std::vector<Backend>& backends, const Relatorio& relatorio, const Periodo& periodo,
                          bool comPiso = true)
{
    const std::vector<Medida> m = MedirEmTurnos(backends, [&](Sessao& s) { return relatorio.corrida(periodo.filtros, s); });
    if (comPiso) {
        const std::vector<Medida> piso = MedirEmTurnos(backends, [&](Sessao& s) { return relatorio.piso(periodo.filtros, s); });
        for (size_t b = 0; b < backends.size(); ++b)
            Pisos().push_back({relatorio.nome, periodo.nome, backends[b].nome, m[b].melhor, piso[b].melhor});
    }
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

void ImprimirPisos()
{
    out() << "each report against its floor (one plain pass over every set it reads, each read once and summed, nothing "
             "joined), goal: within 1.5x"
          << Qt::endl;
    out() << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(QStringLiteral("report"), -11).arg(QStringLiteral("period"), -9)
                 .arg(QStringLiteral("backend"), -9).arg(QStringLiteral("report_s"), 10).arg(QStringLiteral("floor_s"), 10)
                 .arg(QStringLiteral("x_floor"), 8)
          << Qt::endl;
    for (const ContraPiso& p : Pisos()) {
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(p.relatorio, -11).arg(p.periodo, -9).arg(p.backend, -9)
                     .arg(Segundos(p.segundos), 10).arg(Segundos(p.piso), 10)
                     .arg(QString::number(p.segundos / std::max(p.piso, 1e-6), 'f', 1), 8)
              << Qt::endl;
    }
}

// ---- rmbatch as a user runs it ------------------------------------------------

QString Rmbatch()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../host/rmbatch"));
}

struct Processo {
    double segundos = -1;
    double cpu = -1;  // the process's own user and system time
    long picoKb = 0;  // peak resident memory
    int saida = -1;
};

// GNU time's report of its child's peak RSS. wait4 cannot tell it here: a
// process started by this one inherits the peak of the memory it was
// started from (Linux keeps the larger of the two across exec), and this
// program holds hundreds of megabytes by then; a child of time starts
// from time's few.
const char* const kTime = "/usr/bin/time";

// Runs rmbatch to its end; its time, CPU and, with `medirMemoria`, its peak
// RSS (through kTime). With `calado`, what it says on standard error (the
// no-data warning of a run without data) is not shown.
Processo RodarProcesso(const QStringList& argumentos, bool medirMemoria = false, bool calado = false)
{
    const QString relatorioMemoria = QDir(QDir::tempPath()).filePath(QStringLiteral("rmbench_rss.txt"));
    std::vector<QByteArray> textos;
    if (medirMemoria)
        textos = {kTime, "-f", "%M", "-o", QFile::encodeName(relatorioMemoria)};
    textos.push_back(QFile::encodeName(Rmbatch()));
    for (const QString& a : argumentos)
        textos.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& t : textos)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (calado)
        posix_spawn_file_actions_addopen(&acoes, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Processo p;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &acoes, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&acoes);
        return p;
    }
    posix_spawn_file_actions_destroy(&acoes);
    int estado = 0;
    struct rusage uso {};
    if (wait4(pid, &estado, 0, &uso) == pid) {
        p.segundos = Decorridos(t);
        p.cpu = uso.ru_utime.tv_sec + uso.ru_stime.tv_sec + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
        p.saida = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }
    if (medirMemoria) {
        QFile relatorio(relatorioMemoria);
        if (relatorio.open(QIODevice::ReadOnly))
            p.picoKb = QString::fromLatin1(relatorio.readAll()).trimmed().section(QLatin1Char('\n'), -1).toLong();
        relatorio.remove();
    }
    return p;
}

QStringList ArgumentosConexao(const tdb::ConnectionSettings& c, const QString& url)
{
    if (c.backend == QLatin1String("sqlite"))
        return {QStringLiteral("--db"), c.file};
    return {QStringLiteral("--server"), url};
}

QStringList ArgumentosPeriodo(const FiltrosRelatorio& f)
{
    return {QStringLiteral("--from"), f.DataInicial.toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("--to"),
            f.DataFinal.toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("--company"),
            QString::number(f.CodigoEmpresa, 'f', 0)};
}

void MedirMemoriaPdf(const QString& maior, const QDate& hoje);

// Where rmbatch reads a plant: the file, the server directly, or the server
// through a transaction pooler (warm server connections).
struct Fonte {
    QString nome;
    QStringList argumentos;
};

std::vector<Fonte> Fontes(const std::vector<Backend>& backends)
{
    std::vector<Fonte> fontes{{QStringLiteral("sqlite"), ArgumentosConexao(backends[0].conexao, QString())}};
    const QString direto = qEnvironmentVariable("RMBENCH_PG_URL");
    const QString pooler = qEnvironmentVariable("RMBENCH_SERVER_POOLED");
    if (backends.size() > 1 && !direto.isEmpty())
        fontes.push_back({QStringLiteral("direct"), {QStringLiteral("--server"), direto}});
    if (backends.size() > 1 && !pooler.isEmpty())
        fontes.push_back({QStringLiteral("pooled"), {QStringLiteral("--server"), pooler}});
    return fontes;
}

// The best time and its CPU of `argumentos` per source, sources in turn;
// exit 3 (no data) counts as done when `semDados`.
struct MelhorProcesso {
    double segundos = -1;
    double cpu = -1;
};

std::vector<MelhorProcesso> RodarEmTurnos(const std::vector<Fonte>& fontes, const QStringList& argumentos, bool semDados,
                                          int rodadas)
{
    std::vector<MelhorProcesso> melhor(fontes.size());
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        for (size_t i = 0; i < fontes.size(); ++i) {
            const Processo p = RodarProcesso(fontes[i].argumentos + argumentos, false, semDados);
            if (p.saida != 0 && !(semDados && p.saida == 3)) {
                out() << "  rmbatch on " << fontes[i].nome << " exited " << p.saida << Qt::endl;
                continue;
            }
            if (melhor[i].segundos < 0 || p.segundos < melhor[i].segundos)
                melhor[i] = {p.segundos, p.cpu};
        }
    }
    return melhor;
}

int IndiceFonte(const std::vector<Fonte>& fontes, const QString& nome)
{
    for (size_t i = 0; i < fontes.size(); ++i)
        if (fontes[i].nome == nome)
            return int(i);
    return -1;
}

// rmbatch summary and analytical (JSON) of a year for company 1, sources in
// turn, best of kRodadasProcesso: on the file, on the server directly and
// through the pooler. A new server session's cost (the "start") is the
// direct run of a period without data less the pooled one. Goals: pooled
// within 1.2x of SQLite; direct no more than 1.25 starts behind SQLite.
// Then the peak RSS of the analytical PDF of the larger plant.
constexpr int kRodadasProcesso = 5;

void MedirProcessos(const std::vector<Backend>& backends, const Periodo& ano, const QString& maior, const QDate& hoje)
{
    if (!QFileInfo::exists(Rmbatch())) {
        out() << "per process: no rmbatch at " << Rmbatch() << Qt::endl;
        return;
    }
    FiltrosRelatorio f = ano.filtros;
    f.CodigoEmpresa = 1;
    FiltrosRelatorio vazio = f;  // a month decades before the plant's first day
    vazio.DataInicial = QDate(hoje.year() - 30, 1, 1);
    vazio.DataFinal = QDate(hoje.year() - 30, 1, 31);
    const std::vector<Fonte> fontes = Fontes(backends);
    const int sqlite = IndiceFonte(fontes, QStringLiteral("sqlite"));
    const int direto = IndiceFonte(fontes, QStringLiteral("direct"));
    const int pooler = IndiceFonte(fontes, QStringLiteral("pooled"));
    const QString json = QDir(QDir::tempPath()).filePath(QStringLiteral("rmbench_processo.json"));
    out() << "per process: rmbatch --json, " << ano.nome << ", company 1, best of " << kRodadasProcesso
          << ", sources in turn; start = a new server session (direct less pooled, a period without data)" << Qt::endl;
    out() << QStringLiteral("%1").arg(QStringLiteral("mode"), -11);
    for (const Fonte& fonte : fontes)
        out() << QStringLiteral(" %1").arg(fonte.nome + QStringLiteral("_s"), 10);
    out() << QStringLiteral(" %1 %2 %3").arg(QStringLiteral("pooled/sqlite(<=1.2)"), 21).arg(QStringLiteral("start_s"), 8)
                 .arg(QStringLiteral("(direct-sqlite)/start(<=1.25)"), 30)
          << Qt::endl;
    for (const QString& modo : {QStringLiteral("summary"), QStringLiteral("analytical")}) {
        const QStringList comum{QStringLiteral("--mode"), modo, QStringLiteral("--json"), json};
        const auto cheio = RodarEmTurnos(fontes, ArgumentosPeriodo(f) + comum, false, kRodadasProcesso);
        const auto semDados = RodarEmTurnos(fontes, ArgumentosPeriodo(vazio) + comum, true, kRodadasProcesso);
        out() << QStringLiteral("%1").arg(modo, -11);
        for (const MelhorProcesso& m : cheio)
            out() << QStringLiteral(" %1").arg(Segundos(m.segundos), 10);
        const QString nada = QStringLiteral("-");
        const double inicio = direto >= 0 && pooler >= 0 ? semDados[direto].segundos - semDados[pooler].segundos : -1;
        out() << QStringLiteral(" %1").arg(pooler >= 0 ? QString::number(cheio[pooler].segundos / std::max(cheio[sqlite].segundos, 1e-6), 'f', 2) : nada, 21)
              << QStringLiteral(" %1").arg(inicio >= 0 ? Segundos(inicio) : nada, 8)
              << QStringLiteral(" %1").arg(direto >= 0 && inicio > 0
                                               ? QString::number((cheio[direto].segundos - cheio[sqlite].segundos) / inicio, 'f', 2)
                                               : nada,
                                           30)
              << Qt::endl;
        // Under each time, the process's own CPU time in that run (the rest
        // waited on the server or the machine); then the period without data.
        out() << QStringLiteral("%1").arg(QStringLiteral("  own cpu"), -11);
        for (const MelhorProcesso& m : cheio)
            out() << QStringLiteral(" %1").arg(Segundos(m.cpu), 10);
        out() << Qt::endl << QStringLiteral("%1").arg(QStringLiteral("  no data"), -11);
        for (const MelhorProcesso& m : semDados)
            out() << QStringLiteral(" %1").arg(Segundos(m.segundos), 10);
        out() << Qt::endl;
    }
    QFile::remove(json);

    if (maior.isEmpty())
        return;
    MedirMemoriaPdf(maior, hoje);
}

// Pages of a PDF the engine wrote: one page object each.
int PaginasPdf(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    return static_cast<int>(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"));
}

// Peak RSS of rmbatch writing the analytical PDF of the larger plant, one year
// and five, on each backend it has; the pages tell whether memory grows with
// them (goal: bounded, no growth per page beyond the rows read).
void MedirMemoriaPdf(const QString& maior, const QDate& hoje)
{
    const QString pdf = QDir(QDir::tempPath()).filePath(QStringLiteral("rmbench_rss.pdf"));
    const QString pgMaior = qEnvironmentVariable("RMBENCH_PG_SCALED_URL");
    std::vector<std::pair<QString, QStringList>> fontes{{QStringLiteral("sqlite"), {QStringLiteral("--db"), maior}}};
    if (!pgMaior.isEmpty())
        fontes.push_back({QStringLiteral("postgres"), {QStringLiteral("--server"), pgMaior}});
    for (const auto& [nome, fonte] : fontes) {
        for (const Periodo& p : {PeriodoAte(QStringLiteral("1 year"), hoje.addYears(-1).addDays(1), hoje, 0),
                                 PeriodoAte(QStringLiteral("5 years"), hoje.addYears(-5).addDays(1), hoje, 0)}) {
            const Processo r = RodarProcesso(fonte + ArgumentosPeriodo(p.filtros)
                                                 + QStringList{QStringLiteral("--mode"), QStringLiteral("analytical"),
                                                               QStringLiteral("--pdf"), pdf},
                                             true);
            const int paginas = r.saida == 0 ? PaginasPdf(pdf) : 0;
            out() << "analytical_pdf_larger_plant_" << nome
                  << " period=" << QString(p.nome).replace(QLatin1Char(' '), QLatin1Char('_'))
                  << " seconds=" << Segundos(r.segundos) << " peak_rss_mb=" << QString::number(r.picoKb / 1024.0, 'f', 1)
                  << " pages=" << paginas << " bytes=" << QFileInfo(pdf).size() << " exit=" << r.saida << Qt::endl;
        }
    }
    QFile::remove(pdf);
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

// ---- Plans without statistics ------------------------------------------------

// The figures a clerk drills into from the summary of `f`: its first line of
// the slaughter table, of the purchases and of the split by bracket.
std::vector<VinculoAnalitico> VinculosDoResumo(const tdb::ConnectionSettings& conexao, const FiltrosRelatorio& f)
{
    Sessao sessao(conexao);
    DadosSintetico dados;
    dados.Executar(f, sessao.prazos());
    std::vector<VinculoAnalitico> vinculos;
    for (const QVariant& v : {VinculoAbate(dados.Q_Abate, 0), VinculoCompras(dados.Q_Compras, 0),
                              VinculoResumo(dados.Q_ResumoPorPrazoPagamento, 0, dados.FaixasResumo())}) {
        if (v.isValid() && !v.isNull())
            vinculos.push_back(v.value<VinculoAnalitico>());
    }
    return vinculos;
}

int CorridaGraficos(const FiltrosRelatorio& f)
{
    DadosGraficos dados;
    dados.Abrir(f);
    return dados.Q_AbateMensal.rowCount() + dados.Q_ComprasMensal.rowCount();
}

int CorridaDetalhe(const FiltrosRelatorio& f, const VinculoAnalitico& v)
{
    DadosDetalhe dados;
    dados.Executar(f, v);
    return dados.Q_DetalheAbate.rowCount() + dados.Q_DetalheCompras.rowCount();
}

// Every report statement on a server plant restored without planner
// statistics (pg_dump into a new database, nothing analysed since) against
// the analysed plant it was restored from: the summary, the analytical
// report, the charts and the drill-down of a slaughter, a purchase and a
// bracket line. Goal: within 2x.
void MedirSemEstatisticas(const tdb::ConnectionSettings& analisada, const char* variavel, const QString& planta,
                          const std::vector<Periodo>& periodos)
{
    const auto semEstatisticas = Postgres(variavel);
    if (!semEstatisticas)
        return;
    const std::vector<Backend> planos{{QStringLiteral("pg"), analisada}, {QStringLiteral("nostats"), *semEstatisticas}};
    out() << planta << " on PostgreSQL restored without planner statistics against the analysed one (goal: within 2x)"
          << Qt::endl;
    Cabecalho(planos, QStringLiteral("nostats/pg"));
    static const char* const kDetalhes[] = {"drill kind", "drill buy", "drill term"};
    for (const Periodo& p : periodos) {
        std::vector<Relatorio> relatorios = Relatorios();
        relatorios.push_back({QStringLiteral("charts"), [](const FiltrosRelatorio& f, Sessao&) { return CorridaGraficos(f); }, {}});
        const std::vector<VinculoAnalitico> vinculos = VinculosDoResumo(analisada, p.filtros);
        for (const VinculoAnalitico& v : vinculos) {
            relatorios.push_back({QString::fromLatin1(kDetalhes[int(v.tipo)]),
                                  [v](const FiltrosRelatorio& f, Sessao&) { return CorridaDetalhe(f, v); }, {}});
        }
        for (const Relatorio& r : relatorios)
            Linha(planos, r, p, false);
    }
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
        out() << "larger plant (ten times the volume, 2 companies): one year (goal: summary under 0.5 s, analytical under 1 s) "
                 "and five years, growth against the bench plant's year"
              << Qt::endl;
        Cabecalho(escala);
        for (size_t r = 0; r < Relatorios().size(); ++r) {
            const auto m = Linha(escala, Relatorios()[r], periodos[1]);
            const auto cinco = Linha(escala, Relatorios()[r], periodos[2]);
            QStringList crescimento;
            for (size_t b = 0; b < m.size() && b < ano[r].size(); ++b)
                crescimento << escala[b].nome + QStringLiteral("=") + QString::number(m[b].melhor / std::max(ano[r][b].melhor, 1e-6), 'f', 1) + QStringLiteral("x");
            QStringList anos;
            for (size_t b = 0; b < m.size() && b < cinco.size(); ++b)
                anos << escala[b].nome + QStringLiteral("=") + QString::number(cinco[b].melhor / std::max(m[b].melhor, 1e-6), 'f', 1) + QStringLiteral("x");
            out() << "  growth " << Relatorios()[r].nome << ": " << crescimento.join(QLatin1Char(' '))
                  << "; five years against one (goal: at most 5.5x): " << anos.join(QLatin1Char(' ')) << Qt::endl;
        }
    }

    ImprimirPisos();
    MedirProcessos(bancada, periodos[1], maior, hoje);

    if (bancada.size() == 2)
        MedirSemEstatisticas(bancada[1].conexao, "RMBENCH_PG_NOSTATS_URL", QStringLiteral("bench plant"),
                             {periodos[1], periodos[2]});
    if (!maior.isEmpty()) {
        if (const auto escala = Postgres("RMBENCH_PG_SCALED_URL"))
            MedirSemEstatisticas(*escala, "RMBENCH_PG_SCALED_NOSTATS_URL", QStringLiteral("larger plant"), {periodos[1]});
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
