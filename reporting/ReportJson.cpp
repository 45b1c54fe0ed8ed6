/*
 * Turns datasets into JSON in two ways that share one form: an object with a key per dataset, each
 * holding an array of row objects under upper-case field names. The DataSet and Json functions
 * build a Qt tree in memory, while EscreverJson writes the text straight to a sink in pieces, for
 * documents too large to hold twice. ValorJson decides how a value looks, and the writer falls
 * back on it for whatever it does not print itself. A change to one way must be made in the other
 * as well.
 */
#include "reporting/ReportJson.h"

#include "platform/app/WallClock.h"
#include "platform/db/DataSet.h"
#include "reporting/DadosAnalitico.h"
#include "reporting/DadosSintetico.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

QJsonValue ValorJson(const QVariant& valor)
{
    // Tested before the type, because a null variant can still carry one: a null integer would
    // otherwise go out as 0.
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
    // A plain date is first widened to a date and time, so both kinds reach the reader in the same
    // form.
    case QMetaType::QDate:
        return tapp::wallClockIso(tapp::wallClock(valor.toDate()));
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    case QMetaType::QByteArray:
        return QString::fromLatin1(valor.toByteArray().toBase64());
    default:
        return valor.toString();
    }
}

// Two fields that differ only in case share a key, and insert() keeps the later one: of "Valor"
// and "VALOR", the second column's value remains. A dataset without rows gives an empty array, not
// null.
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

QJsonObject DataSetsParaJson(const ConjuntosJson& dados)
{
    QJsonObject saida;
    for (const auto& [nome, dataSet] : dados)
        saida.insert(nome, DataSetParaJson(*dataSet));
    return saida;
}

// Holds pointers into `dados`, not rows, so the list is valid only while `dados` lives and shows
// whatever the datasets contain when it is read.
ConjuntosJson ConjuntosSintetico(const DadosSintetico& dados)
{
    return {
        {QStringLiteral("Q_Relatorio"), &dados.Q_Relatorio},
        {QStringLiteral("Q_Abate"), &dados.Q_Abate},
        {QStringLiteral("Q_Compras"), &dados.Q_Compras},
        {QStringLiteral("Q_ValorPorPrazo"), &dados.Q_ValorPorPrazo},
        {QStringLiteral("Q_ResumoPorPrazoPagamento"), &dados.Q_ResumoPorPrazoPagamento},
    };
}

QJsonObject JsonSintetico(const DadosSintetico& dados)
{
    return DataSetsParaJson(ConjuntosSintetico(dados));
}

ConjuntosJson ConjuntosAnalitico(const DadosAnalitico& dados)
{
    return {{QStringLiteral("Q_Analitico"), &dados.Q_Analitico}};
}

QJsonObject JsonAnalitico(const DadosAnalitico& dados)
{
    return DataSetsParaJson(ConjuntosAnalitico(dados));
}

namespace {

// The writer follows the document's own layout: four spaces per level, an
// object's keys in order, a later key of the same name in place of an
// earlier one, numbers in their shortest form, infinities as null. It
// gathers a piece in a standard string: a QByteArray appends through its
// general insertion, which cost a tenth of writing a large document.
class EscritorJson {
public:
    explicit EscritorJson(const std::function<void(const QByteArray&)>& escrever) : m_escrever(escrever)
    {
        // A piece is handed over only after a whole row, so it can pass the 1 MiB mark; the extra
        // quarter takes that overrun without a reallocation.
        m_saida.reserve(size_t(kTrecho + kTrecho / 4));
    }

    void conjuntos(const ConjuntosJson& dados)
    {
        m_saida += "{\n";
        const std::vector<size_t> chaves = ordemDasChaves(dados.size(), [&](size_t i) { return dados[i].first; });
        for (size_t k = 0; k < chaves.size(); ++k) {
            recuo(1);
            texto(dados[chaves[k]].first);
            m_saida += ": ";
            linhas(*dados[chaves[k]].second);
            m_saida += k + 1 < chaves.size() ? ",\n" : "\n";
        }
        m_saida += "}\n";
        // Hands over what is left since the last full piece. There is always at least the closing
        // brace, so the sink is called even for an empty list.
        entregar();
    }

private:
    static constexpr qsizetype kTrecho = 1 << 20;

    // Indices of the keys in the order the document keeps them.
    template <class Chave>
    static std::vector<size_t> ordemDasChaves(size_t quantas, Chave chave)
    {
        std::vector<size_t> indices;
        for (size_t i = 0; i < quantas; ++i)
            indices.push_back(i);
        // The sort must be stable: equal keys stay in their first order, so the loop below can let
        // the later one win. Names B, A, B sort to indices 1, 0, 2 and come out as 1, 2.
        std::stable_sort(indices.begin(), indices.end(), [&](size_t a, size_t b) { return chave(a) < chave(b); });
        std::vector<size_t> unicos;
        for (size_t i : indices) {
            if (!unicos.empty() && chave(unicos.back()) == chave(i))
                unicos.back() = i;
            else
                unicos.push_back(i);
        }
        return unicos;
    }

    void linhas(const tdb::DataSet& dados)
    {
        QStringList nomes;
        for (const QString& nome : dados.fieldNames())
            nomes << nome.toUpper();
        const std::vector<size_t> colunas = ordemDasChaves(nomes.size(), [&](size_t i) { return nomes[int(i)]; });
        // Each key is escaped once per dataset, with its colon, and then merely copied into every
        // row.
        std::vector<std::string> chaves;
        for (size_t c : colunas) {
            std::string chave;
            acrescentarTexto(chave, nomes[int(c)]);
            chaves.push_back(chave + ": ");
        }
        m_saida += "[\n";
        for (int r = 0; r < dados.rowCount(); ++r) {
            recuo(2);
            m_saida += "{\n";
            for (size_t k = 0; k < colunas.size(); ++k) {
                recuo(3);
                m_saida += chaves[k];
                valor(dados.value(r, int(colunas[k])));
                m_saida += k + 1 < colunas.size() ? ",\n" : "\n";
            }
            recuo(2);
            m_saida += '}';
            m_saida += r + 1 < dados.rowCount() ? ",\n" : "\n";
            // Pieces break between rows, so one alone is not valid JSON; the sink has to join them
            // in the order they come.
            if (m_saida.size() >= size_t(kTrecho))
                entregar();
        }
        recuo(1);
        m_saida += ']';
    }

    // Must give the same result as ValorJson. Numbers and booleans are written here directly,
    // without a QJsonValue for each cell.
    void valor(const QVariant& v)
    {
        if (!v.isValid() || v.isNull()) {
            m_saida += "null";
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            if (std::isfinite(d))
                acrescentar(m_saida, QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
            else
                m_saida += "null";
            return;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        {
            // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run
            // out of room.
            char digitos[24];
            const char* fim = std::to_chars(digitos, digitos + sizeof digitos, v.toLongLong()).ptr;
            m_saida.append(digitos, size_t(fim - digitos));
            return;
        }
        case QMetaType::Bool:
            m_saida += v.toBool() ? "true" : "false";
            return;
        default:
            // Works only while ValorJson returns a string for all types that get this far; a type
            // it turns into a number needs its own case above, or toString() would yield an empty
            // text.
            texto(ValorJson(v).toString());
        }
    }

    void texto(const QString& t) { acrescentarTexto(m_saida, t); }

    // Plain text goes out as UTF-8; text with a quote, a backslash, a control
    // character or a lone surrogate is escaped by the document itself.
    static void acrescentarTexto(std::string& saida, const QString& t)
    {
        // isSurrogate() matches either half of a pair, so a valid character outside the basic
        // plane, such as an emoji, takes the escaping road too.
        const bool simples = std::none_of(t.begin(), t.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return u < 0x20 || u == u'"' || u == u'\\' || c.isSurrogate();
        });
        if (simples) {
            saida += '"';
            acrescentar(saida, t.toUtf8());
            saida += '"';
            return;
        }
        const QByteArray escapado = QJsonDocument(QJsonArray{t}).toJson(QJsonDocument::Compact);  // ["..."]
        // Drops the array's brackets and keeps the quotes: a"b becomes ["a\"b"], 8 bytes, of which
        // the middle 6 are taken.
        saida.append(escapado.constData() + 1, size_t(escapado.size() - 2));
    }

    void recuo(int nivel) { m_saida.append(size_t(4 * nivel), ' '); }

    static void acrescentar(std::string& saida, const QByteArray& bytes) { saida.append(bytes.constData(), size_t(bytes.size())); }

    // The piece goes out as a copy the sink may keep; the buffer keeps its
    // memory for the next one.
    void entregar()
    {
        m_escrever(QByteArray(m_saida.data(), qsizetype(m_saida.size())));
        m_saida.clear();
    }

    // A reference, not a copy: the caller's function must outlive the writer.
    const std::function<void(const QByteArray&)>& m_escrever;
    std::string m_saida;
};

} // namespace

// Runs to the end before returning, calling `escrever` on the same thread; the writer lives only
// for this statement, so its reference to the sink holds.
void EscreverJson(const ConjuntosJson& dados, const std::function<void(const QByteArray&)>& escrever)
{
    EscritorJson(escrever).conjuntos(dados);
}
