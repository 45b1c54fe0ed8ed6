#pragma once
#include "BatchOptions.h"

class QTextStream;

// Exit codes of the batch command.
enum CodigoSaidaBatch { SaidaOk = 0, SaidaErro = 1, SaidaSemDados = 3 };

// Runs one report with the module's own data module and report data, the
// way the reporting window runs it, and writes what was asked (JSON without a
// file goes to standard output). Messages the module would show in a dialog,
// and every failure, go to `erros`.
int ExecutarBatch(const BatchOptions& opcoes, QTextStream& erros);
