#pragma once
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

#include <optional>

// Small routines every window uses to read company data and server values
// through the shared connection "Data_Base". Each makes, runs and releases its
// own query; database errors travel on to the caller.

// The registered name in upper case (letters a-z only), or "<Todas>" for 0 or less.
QString NomeEmpresa(double codigo);
// The current company's logo, or nothing (any failure is swallowed).
std::optional<QImage> LogotipoEmpresa();
// The first column of the first row of tabela whose campoChave equals chave
// (bound as text), or a null variant. Table, column and condition come from the
// module's own code; only the key, which the user types, is bound.
QVariant ValorCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                    const QString& condicao, const QVariant& chave);
// The session's current company; 0 when none is set.
int EmpresaAtual();
// The database server's date and time (second resolution).
QDateTime DataHoraServidor();

// Said when a write is refused because the server is a read-only copy.
extern const QString MensagemServidorSomenteLeitura;
// True when "Data_Base" is connected to a server that takes no writes (a
// standby): the module then reads and refuses every write up front.
bool ServidorSomenteLeitura();
