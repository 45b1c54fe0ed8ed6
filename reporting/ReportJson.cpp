#include "reporting/ReportJson.h"

#include "platform/app/WallClock.h"
#include "platform/db/DataSet.h"
#include "reporting/DadosAnalitico.h"
#include "reporting/DadosSintetico.h"

#include <QDateTime>

QJsonValue ValorJson(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return valor.toDouble();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return valor.toLongLong();
    case QMetaType::Bool:
        return valor.toBool();
    case QMetaType::QDateTime:
        return tapp::wallClockIso(valor.toDateTime());
    case QMetaType::QDate:
        return tapp::wallClockIso(tapp::wallClock(valor.toDate()));
    case QMetaType::QByteArray:
        return QString::fromLatin1(valor.toByteArray().toBase64());
    default:
        return valor.toString();
    }
}

QJsonArray DataSetParaJson(const tdb::DataSet& dados)
{
    QStringList chaves;
    for (const QString& nome : dados.fieldNames())
        chaves << nome.toUpper();
    QJsonArray linhas;
    for (int r = 0; r < dados.rowCount(); ++r) {
        QJsonObject linha;
        for (int c = 0; c < chaves.size(); ++c)
            linha.insert(chaves[c], ValorJson(dados.value(r, c)));
        linhas.append(linha);
    }
    return linhas;
}

QJsonObject DataSetsParaJson(const std::vector<std::pair<QString, const tdb::DataSet*>>& dados)
{
    QJsonObject saida;
    for (const auto& [nome, dataSet] : dados)
        saida.insert(nome, DataSetParaJson(*dataSet));
    return saida;
}

QJsonObject JsonSintetico(const DadosSintetico& dados)
{
    return DataSetsParaJson({
        {QStringLiteral("Q_Relatorio"), &dados.Q_Relatorio},
        {QStringLiteral("Q_Abate"), &dados.Q_Abate},
        {QStringLiteral("Q_Compras"), &dados.Q_Compras},
        {QStringLiteral("Q_ValorPorPrazo"), &dados.Q_ValorPorPrazo},
        {QStringLiteral("Q_ResumoPorPrazoPagamento"), &dados.Q_ResumoPorPrazoPagamento},
    });
}

QJsonObject JsonAnalitico(const DadosAnalitico& dados)
{
    return DataSetsParaJson({{QStringLiteral("Q_Analitico"), &dados.Q_Analitico}});
}
