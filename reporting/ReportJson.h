#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

namespace tdb {
class DataSet;
}
class DadosSintetico;
class DadosAnalitico;

// The rows a report reads, as JSON: {"Q_Abate": [{"COLUMN": value, ...}, ...]}.
// Columns are keyed in upper case whatever case the backend returns; numbers
// stay numbers, date-times are ISO text (yyyy-MM-ddTHH:mm:ss), nulls are null.

using ConjuntosJson = std::vector<std::pair<QString, const tdb::DataSet*>>;

QJsonValue ValorJson(const QVariant& valor);
QJsonArray DataSetParaJson(const tdb::DataSet& dados);
QJsonObject DataSetsParaJson(const ConjuntosJson& dados);

// Q_Relatorio, Q_Abate, Q_Compras, Q_ValorPorPrazo, Q_ResumoPorPrazoPagamento.
ConjuntosJson ConjuntosSintetico(const DadosSintetico& dados);
QJsonObject JsonSintetico(const DadosSintetico& dados);
// Q_Analitico.
ConjuntosJson ConjuntosAnalitico(const DadosAnalitico& dados);
QJsonObject JsonAnalitico(const DadosAnalitico& dados);

// The bytes QJsonDocument(DataSetsParaJson(dados)).toJson(QJsonDocument::Indented)
// gives, handed to `escrever` in pieces of about a megabyte as they are
// formed: years of a large plant make a JSON of hundreds of megabytes, which
// the document would hold twice over (its tree and its text) and build by
// inserting into ever larger buffers.
void EscreverJson(const ConjuntosJson& dados, const std::function<void(const QByteArray&)>& escrever);
