#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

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

QJsonValue ValorJson(const QVariant& valor);
QJsonArray DataSetParaJson(const tdb::DataSet& dados);
QJsonObject DataSetsParaJson(const std::vector<std::pair<QString, const tdb::DataSet*>>& dados);

// Q_Relatorio, Q_Abate, Q_Compras, Q_ValorPorPrazo, Q_ResumoPorPrazoPagamento.
QJsonObject JsonSintetico(const DadosSintetico& dados);
// Q_Analitico.
QJsonObject JsonAnalitico(const DadosAnalitico& dados);
