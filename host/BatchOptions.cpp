/*
 * Turns the rmbatch command line into a BatchOptions, or into a message saying why it cannot.
 * LerBatchOptions parses once and hands the parser to small readers, which fill the struct and
 * return false at the first problem with its text in erro. Mode, company and file names are
 * checked first, then period and filters, and last the connection and the outputs. On failure the
 * struct may be partly filled, so it is meaningful only after true. AjudaBatch uses the same
 * declarations, so help and parsing agree.
 */
#include "BatchOptions.h"

#include "BatchSaidas.h"

#include "plantdb/PlantDb.h"

#include "RmVersion.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <limits>
#include <utility>

namespace {

// Each entry is a name, a help text and, when the option takes a value, the value's name and
// perhaps a default. value() returns that default when the option is absent, so an omitted
// --supplier goes through the same check as a typed "0". Without a default it returns an empty
// string, which is why --company, --from and --to are tested with isSet before they are read.
void DeclararOpcoes(QCommandLineParser& p)
{
    p.setApplicationDescription(QStringLiteral("Raw-material reports without windows: the summary or analytical data as JSON (or PDF)."));
    // -platform is one unknown option, not the letters p, l, a, t, f, o, r, m.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Qt's own help option would offer --help-all for Qt options this command does not take.
    p.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help.")});
    p.addOption({{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Displays version information.")});
    p.addOptions({
        {QStringLiteral("db"), QStringLiteral("Embedded plant database (main SQLite file)."), QStringLiteral("file")},
        {QStringLiteral("server"), QStringLiteral("PostgreSQL plant database, postgresql://user@host:port/db (password from the settings file or PGPASSFILE)."), QStringLiteral("url")},
        {QStringLiteral("company"), QStringLiteral("Company code, 0 for all (default: the session's current company)."), QStringLiteral("n")},
        {QStringLiteral("session-company"), QStringLiteral("The session's current company."), QStringLiteral("n"), QStringLiteral("1")},
        {QStringLiteral("from"), QStringLiteral("First day, dd/mm/yyyy."), QStringLiteral("date")},
        {QStringLiteral("to"), QStringLiteral("Last day, dd/mm/yyyy."), QStringLiteral("date")},
        {QStringLiteral("last-month"), QStringLiteral("The previous calendar month.")},
        {QStringLiteral("mode"), QStringLiteral("summary or analytical."), QStringLiteral("mode"), QStringLiteral("summary")},
        {QStringLiteral("supplier"), QStringLiteral("Analytical: supplier or rancher code, 0 for all."), QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("species"), QStringLiteral("Analytical: cattle species code, 0 for all."), QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("municipality"), QStringLiteral("Analytical: municipality code, 0 for all."), QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("state"), QStringLiteral("Analytical: state (UF), E for all."), QStringLiteral("uf"), QStringLiteral("E")},
        {QStringLiteral("product"), QStringLiteral("Analytical: raw-material product code, 0 for all."), QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("json"), QStringLiteral("Write the report's datasets as JSON to this file (- for standard output)."), QStringLiteral("file")},
        {QStringLiteral("xlsx"), QStringLiteral("Write the report as a spreadsheet (analytical: every line; "
                                                 "summary: every block as its own sheet)."), QStringLiteral("file")},
        {QStringLiteral("charts"), QStringLiteral("Summary with --pdf: a page of charts after the summary.")},
        {QStringLiteral("pdf"), QStringLiteral("Write the report as PDF to this file."), QStringLiteral("file")},
        {QStringLiteral("lock-timeout"), QStringLiteral("PostgreSQL: seconds a statement waits for a lock another session holds "
                                                        "(default: lock_timeout of the settings file, else 60)."), QStringLiteral("s")},
        {QStringLiteral("server-timeout"), QStringLiteral("PostgreSQL: seconds the server may send nothing at all before the run "
                                                          "gives up (default: server_timeout of the settings file, else 60)."), QStringLiteral("s")},
    });
}

// A code: a whole number from 0 up, no sign, no fraction, no exponent.
bool LerCodigo(const QCommandLineParser& p, const QString& nome, double& valor, QString& erro)
{
    // Ten digits at most keep toLongLong clear of overflow; the range test then cuts at the int
    // limit. "2147483647" passes, "3000000000" matches the pattern but is refused, and "-5" does
    // not match and becomes -1.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,10}$"));
    const QString texto = p.value(nome).trimmed();
    const qlonglong numero = digitos.match(texto).hasMatch() ? texto.toLongLong() : -1;
    if (numero < 0 || numero > std::numeric_limits<int>::max()) {
        // The typed text goes in last, so a "%1" inside it is not taken for a placeholder.
        erro = QStringLiteral("--%1: not a whole number from 0 to %2: \"%3\"")
                   .arg(nome)
                   .arg(std::numeric_limits<int>::max())
                   .arg(p.value(nome));
        return false;
    }
    valor = double(numero);
    return true;
}

// A product code: up to the 20 digits the plant's column holds, kept as its
// digits (more than a double holds); 0 for all.
bool LerCodigoProduto(const QCommandLineParser& p, QString& codigo, QString& erro)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,20}$"));
    const QString texto = p.value(QStringLiteral("product")).trimmed();
    if (!digitos.match(texto).hasMatch()) {
        erro = QStringLiteral("--product: not a code of up to 20 digits: \"%1\"").arg(p.value(QStringLiteral("product")));
        return false;
    }
    // Drops leading zeros but stops before the last digit: "000123" becomes "123" and "0000"
    // becomes "0", the exact text that TextoCodigo compares with to mean all.
    int inicio = 0;
    while (inicio + 1 < texto.size() && texto.at(inicio) == QLatin1Char('0'))
        ++inicio;
    codigo = texto.mid(inicio);
    return true;
}

// Two-digit day and month, a four-digit year from 1: the years a plant
// date holds (the SQLite text form and the PostgreSQL date alike). Qt alone
// would take a signed year such as -2026.
bool LerData(const QCommandLineParser& p, const QString& nome, QDate& data, QString& erro)
{
    static const QRegularExpression forma(QStringLiteral("^[0-9]{2}/[0-9]{2}/[0-9]{4}$"));
    const QString texto = p.value(nome).trimmed();
    // The pattern fixes the shape and QDate the calendar: "1/2/2026" fails the first, while
    // "31/02/2026" matches but gives an invalid date.
    data = forma.match(texto).hasMatch() ? QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")) : QDate();
    if (data.isValid() && data.year() < 1)
        data = QDate();
    if (!data.isValid())
        erro = QStringLiteral("--%1: not a date dd/mm/yyyy with a year from 0001 to 9999: \"%2\"").arg(nome, p.value(nome));
    return data.isValid();
}

bool LerPeriodo(const QCommandLineParser& p, const QDate& hoje, BatchOptions& o, QString& erro)
{
    const bool datas = p.isSet(QStringLiteral("from")) || p.isSet(QStringLiteral("to"));
    if (p.isSet(QStringLiteral("last-month"))) {
        if (datas) {
            erro = QStringLiteral("--last-month excludes --from and --to");
            return false;
        }
        // Both ends are counted from the first of the current month, which takes care of month
        // lengths and year changes: on 15/03/2026 the period is 01/02/2026 to 28/02/2026, and in
        // January it is December of the previous year.
        const QDate inicioMes(hoje.year(), hoje.month(), 1);
        o.dataInicial = inicioMes.addMonths(-1);
        o.dataFinal = inicioMes.addDays(-1);
        return true;
    }
    if (!p.isSet(QStringLiteral("from")) || !p.isSet(QStringLiteral("to"))) {
        erro = QStringLiteral("give the period: --from and --to, or --last-month");
        return false;
    }
    if (!LerData(p, QStringLiteral("from"), o.dataInicial, erro) || !LerData(p, QStringLiteral("to"), o.dataFinal, erro))
        return false;
    // Equal dates pass and give a period of one day.
    if (o.dataFinal < o.dataInicial) {
        erro = QStringLiteral("--to is earlier than --from");
        return false;
    }
    return true;
}

// Builds the connection in layers: the settings file is checked before load is called, then --db
// or --server replaces what was loaded, then the two time limits, so the command line wins. erro
// must come in empty, because the result is read from it at the end and nothing there assigns it
// for PostgreSQL.
bool LerConexao(const QCommandLineParser& p, BatchOptions& o, QString& erro)
{
    if (p.isSet(QStringLiteral("db")) && p.isSet(QStringLiteral("server"))) {
        erro = QStringLiteral("--db and --server exclude each other");
        return false;
    }
    const tdb::ConnectionSettings::FileCheck ajustes =
        tdb::ConnectionSettings::checkSettingsFile(tdb::ConnectionSettings::settingsFilePath());
    if (!ajustes.refusal.isEmpty()) {
        erro = ajustes.refusal;
        return false;
    }
    if (!ajustes.warning.isEmpty())
        o.avisos << ajustes.warning;
    QString ambiente;
    o.conexao = tdb::ConnectionSettings::load(&ambiente);
    // A problem that load reports in ambiente stops the run only when the loaded settings alone
    // decide the plant; with --db or --server the run goes on.
    if (!ambiente.isEmpty() && !p.isSet(QStringLiteral("db")) && !p.isSet(QStringLiteral("server"))) {
        erro = ambiente;
        return false;
    }
    if (p.isSet(QStringLiteral("db"))) {
        o.conexao.backend = QStringLiteral("sqlite");
        o.conexao.file = p.value(QStringLiteral("db"));
    }
    if (p.isSet(QStringLiteral("server")) && !o.conexao.applyUrl(p.value(QStringLiteral("server")), &erro)) {
        erro = QStringLiteral("--server: ") + erro;
        return false;
    }
    // Each pair ties an option to the field it overrides. The field is passed on only when its
    // option is given, so an absent option leaves the loaded value in place.
    for (const auto& [nome, limite] : {std::pair{QStringLiteral("lock-timeout"), &o.conexao.lockTimeoutSeconds},
                                       std::pair{QStringLiteral("server-timeout"), &o.conexao.serverTimeoutSeconds}}) {
        QString porque;
        if (p.isSet(nome) && !tdb::ConnectionSettings::readWaitSeconds(p.value(nome), *limite, porque)) {
            erro = QStringLiteral("--%1: %2: \"%3\"").arg(nome, porque, p.value(nome));
            return false;
        }
    }
    // SQLite would take a missing or empty file for a new database.
    if (!o.conexao.isPostgres())
        erro = plantdb::sqliteFilesProblem(o.conexao.file);
    return erro.isEmpty();
}

// Fills the analytical filters and stops at the first bad code. It runs in both modes, so a bad
// --supplier is refused for a summary too. Company and dates are left alone here; ExecutarBatch
// sets them from the other options.
bool LerFiltros(const QCommandLineParser& p, BatchOptions& o, QString& erro)
{
    FiltrosRelatorio& f = o.filtros;
    if (!LerCodigo(p, QStringLiteral("supplier"), f.CodigoFornecedor, erro) || !LerCodigo(p, QStringLiteral("species"), f.IdEspecieGado, erro)
        || !LerCodigo(p, QStringLiteral("municipality"), f.Cidade, erro) || !LerCodigoProduto(p, f.CodigoProduto, erro))
        return false;
    f.UF = p.value(QStringLiteral("state")).trimmed();
    if (f.UF.isEmpty())
        f.UF = QStringLiteral("E");
    return true;
}

} // namespace

QString AjudaBatch()
{
    QCommandLineParser p;
    DeclararOpcoes(p);
    // Qt writes the path the program was started by; a user types its name.
    QString texto = p.helpText();
    // The cut starts at the line break itself, so only the first line is replaced and the rest
    // keeps its layout.
    const qsizetype fim = texto.indexOf(QLatin1Char('\n'));
    return QStringLiteral("Usage: rmbatch [options]") + texto.mid(fim);
}

QString VersaoBatch()
{
    return QStringLiteral("rmbatch " RM_VERSION "\n");
}

bool LerBatchOptions(const QStringList& argumentos, const QDate& hoje, BatchOptions& o, QString& erro)
{
    QCommandLineParser p;
    DeclararOpcoes(p);
    // parse skips the first item as the program name, hence the added "rmbatch"; without it the
    // first real option would be lost. Unlike process, it returns errors instead of ending the
    // program.
    if (!p.parse(QStringList{QStringLiteral("rmbatch")} + argumentos)) {
        erro = p.errorText();
        return false;
    }
    // Help and version return before the checks below, so --help works with no period or database
    // given. With both options, help wins.
    if (p.isSet(QStringLiteral("help"))) {
        o.ajuda = true;
        return true;
    }
    if (p.isSet(QStringLiteral("version"))) {
        o.versao = true;
        return true;
    }
    if (!p.positionalArguments().isEmpty()) {
        erro = QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().first());
        return false;
    }
    const QString modo = p.value(QStringLiteral("mode"));
    if (modo == QLatin1String("summary"))
        o.modo = BatchOptions::Modo::Sintetico;
    else if (modo == QLatin1String("analytical"))
        o.modo = BatchOptions::Modo::Analitico;
    else {
        erro = QStringLiteral("--mode: summary or analytical, not %1").arg(modo);
        return false;
    }
    // Leaving empresa unset differs from 0: unset makes ExecutarBatch use EmpresaAtual(), while 0
    // asks for all companies.
    if (p.isSet(QStringLiteral("company"))) {
        double empresa = 0;
        if (!LerCodigo(p, QStringLiteral("company"), empresa, erro))
            return false;
        o.empresa = empresa;
    }
    if (!LerCodigo(p, QStringLiteral("session-company"), o.empresaSessao, erro))
        return false;
    // An empty name must stop here, because the run takes an empty file name to mean that the
    // output was not asked for: "--json=" beside --pdf would write no JSON at all.
    for (const char* nome : {"json", "pdf", "xlsx"}) {
        if (p.isSet(QLatin1String(nome)) && p.value(QLatin1String(nome)).isEmpty()) {
            erro = QStringLiteral("--%1: the file name is empty").arg(QLatin1String(nome));
            return false;
        }
    }
    o.arquivoJson = p.value(QStringLiteral("json"));
    o.arquivoPdf = p.value(QStringLiteral("pdf"));
    o.arquivoXlsx = p.value(QStringLiteral("xlsx"));
    o.graficos = p.isSet(QStringLiteral("charts"));
    if (o.graficos && (o.modo != BatchOptions::Modo::Sintetico || o.arquivoPdf.isEmpty())) {
        erro = QStringLiteral("--charts: the page of charts goes into the summary's PDF; give --mode summary and --pdf");
        return false;
    }
    // The chain stops at the first failure, so erro keeps that reader's message. ConferirSaidas
    // comes last, when the file names and the connection are both known.
    return LerPeriodo(p, hoje, o, erro) && LerFiltros(p, o, erro) && LerConexao(p, o, erro)
        && ConferirSaidas(o, erro);
}
