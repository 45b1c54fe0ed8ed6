#pragma once
#include "platform/db/ConnectionSettings.h"
#include "reporting/FiltrosRelatorio.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// What one run of the batch command asks for.
struct BatchOptions {
    enum class Modo { Sintetico, Analitico };

    tdb::ConnectionSettings conexao;
    std::optional<double> empresa;  // unset: the session's current company
    double empresaSessao = 1;
    QDate dataInicial;
    QDate dataFinal;
    Modo modo = Modo::Sintetico;
    FiltrosRelatorio filtros;       // analytical filters; company and dates are filled at run time
    QString arquivoJson;
    QString arquivoPdf;
    QString arquivoXlsx;
    bool graficos = false;          // --charts: the summary's PDF gets its page of charts
    bool ajuda = false;             // --help: print the options and stop
    bool versao = false;            // --version: print the version and stop
    QStringList avisos;             // warnings for standard error
};

// Reads the command line (without the program name). Connection settings
// start from the installation's and are overridden by --db or --server.
// `hoje` anchors --last-month. Returns false with a message on a bad option.
bool LerBatchOptions(const QStringList& argumentos, const QDate& hoje, BatchOptions& opcoes, QString& erro);

// The text of --help.
QString AjudaBatch();

// The text of --version: the program and its version, one line.
QString VersaoBatch();
