#pragma once
#include "reporting/ResumoPorPrazo.h"

#include <QStringList>

#include <vector>

namespace tdb {
class Dialect;
class Query;
}

// The payment-term brackets of the summary report, kept in
// TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA and shared by every user.

// The five brackets written into an empty table, covering 0 to 9999 days.
const std::vector<FaixaPrazo>& PrazosPadrao();

// DESCRICAO, VALOR_INICIAL, VALOR_FINAL and LINHA (the row's number in the
// order the database retrieves it: the identity of a loaded row), ordered by
// VALOR_INICIAL.
QStringList SqlPrazoPagamento(const tdb::Dialect& dialect);

// Writes the five default brackets in one committed transaction.
void InserirPrazosPadrao();

// The opened (empty) bracket dataset gets the five defaults as its rows,
// nothing written.
void PrazosPadraoEmMemoria(tdb::Query& Q_PrazoPagamento);

// Said when an empty table on a read-only server leaves the defaults unsaved.
extern const QString MensagemPrazosPadraoEmMemoria;

// Opens the bracket dataset; an empty table first receives the defaults (on a
// read-only server they stay in memory, and the user is told so).
void CarregarPrazoPagamento(tdb::Query& Q_PrazoPagamento);
