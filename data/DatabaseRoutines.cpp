/*
 * Answers small questions about the company, the server and single table fields, one value per
 * call. The functions build their SQL on a local tdb::Query and keep nothing between calls, so a
 * repeated call asks again. Where an expression depends on the kind of server, its text comes from
 * the query's dialect. Only the logo lookup catches exceptions; from the others they reach the
 * caller.
 */
#include "data/DatabaseRoutines.h"

#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

#include <QBuffer>
#include <QImageReader>

namespace {

tdb::Dialect& dialectOf(tdb::Query& q)
{
    return q.database().dialect();
}

// Accented letters stay as they are, so "São" becomes "SãO".
QString upperAsciiOnly(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return out;
}

// A whole double loses its fraction through the integer cast, so 12.0 gives "12", while 12.5 goes
// on to toString().
QString keyText(const QVariant& key)
{
    if (key.isNull() || !key.isValid())
        return QString();
    if (key.typeId() == QMetaType::Double) {
        const double d = key.toDouble();
        if (d == static_cast<double>(static_cast<qlonglong>(d)))
            return QString::number(static_cast<qlonglong>(d));
    }
    return key.toString();
}

} // namespace

// Zero or a negative code stands for all companies and runs no query; a code without a row gives
// an empty name.
QString NomeEmpresa(double codigo)
{
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    tdb::Query q;
    q.setSql(QStringLiteral("select RAZAO_SOCIAL NOME from TALVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.setParam(QStringLiteral("empresa"), codigo);
    q.open();
    return upperAsciiOnly(q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("NOME")).AsString());
}

// A missing row, a null field, an unreadable image and a failed query all end as nullopt, so the
// caller can't tell them apart.
std::optional<QImage> LogotipoEmpresa()
{
    try {
        tdb::Query q;
        q.setSql(QStringList{QStringLiteral("SELECT LOGOTIPO FROM TALVO_FIS.EMPRESA"),
                             QStringLiteral(" WHERE CODIGO_EMPRESA = ")
                                 + dialectOf(q).function(QStringLiteral("TALVO.PKG_TALVO.GET_EMPRESA"))});
        q.open();
        if (q.isEmpty() || q.fieldByName(QStringLiteral("LOGOTIPO")).IsNull())
            return std::nullopt;
        QByteArray bytes = q.fieldByName(QStringLiteral("LOGOTIPO")).value().toByteArray();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "BMP");
        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        return image;
    } catch (...) {
        return std::nullopt;
    }
}

// Only the key is bound, as text; table, field and condition go into the SQL as written. No row
// gives an invalid QVariant, and with several rows the first one counts.
QVariant ValorCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                    const QString& condicao, const QVariant& chave)
{
    tdb::Query q;
    QStringList sql{QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ")
                    + campoChave + QStringLiteral(" = :1")};
    // The parentheses keep an OR inside the condition from bypassing the key test.
    if (!condicao.isEmpty())
        sql << QStringLiteral("AND (") + condicao + QLatin1Char(')');
    q.setSql(sql);
    q.setParam(QStringLiteral("1"), keyText(chave));
    q.open();
    if (q.isEmpty())
        return QVariant();
    return q.field(0).value();
}

// Without a row the result is 0, which NomeEmpresa shows as "<Todas>".
int EmpresaAtual()
{
    tdb::Query q;
    q.setSql(QStringLiteral("select ") + dialectOf(q).function(QStringLiteral("TALVO.PKG_TALVO.Get_Empresa"))
             + QStringLiteral(" EMPRESA from dual"));
    q.open();
    return q.isEmpty() ? 0 : static_cast<int>(q.fieldByName(QStringLiteral("EMPRESA")).AsInteger());
}

QDateTime DataHoraServidor()
{
    tdb::Query q;
    q.setSql(QStringLiteral("SELECT ") + dialectOf(q).sysdate() + QStringLiteral(" \"Data\" FROM DUAL"));
    q.open();
    return q.fieldByName(QStringLiteral("Data")).AsDateTime();
}

const QString MensagemServidorSomenteLeitura = QStringLiteral(
    "Este servidor de banco de dados é uma cópia somente para leitura (réplica). Os relatórios podem ser emitidos, "
    "mas nenhuma alteração pode ser gravada nele: conecte-se ao servidor principal para gravar.");

bool ServidorSomenteLeitura()
{
    // The query runs no SQL here; it only gives access to its database.
    tdb::Query q;
    return q.database().readOnlyServer();
}
