/*
 * Builds the summary's monthly chart data by running two grouped statements, one for slaughter and
 * one for purchases, over the twelve calendar months that end on the filter's final date. Each
 * statement reduces a row's date to a month number by comparing it with bound month starts, and
 * that number minus one later indexes the arrays handed to the charts. The slaughter statement
 * wraps the summary report's own grouped SQL, so line selection and pricing stay in one place.
 * Abrir must succeed before the month labels and series are read, since they depend on the open
 * datasets and the stored final date.
 */
#include "reporting/DadosGraficos.h"

#include "platform/app/WallClock.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "reporting/DadosSintetico.h"

#include <QDateTime>

#include <map>

namespace {

// Zero-padded parameter name, such as MES_02; the SQL text and the binding loop both take it from
// here, so they cannot drift apart.
QString NomeMes(int mes) { return QStringLiteral("MES_%1").arg(mes, 2, 10, QLatin1Char('0')); }

// The month of a date-time among the twelve, by the bound first days of
// months 2 to 12; the rows are already filtered to the twelve months. Bound
// values compare the same way on every backend, where month-truncating
// functions are each spelled differently.
QString CasoMes(const QString& data)
{
    // Newest month first, because CASE stops at the first match: with a final date of 15/03/2024,
    // a row of 10/02/2024 fails MES_12 (01/03/2024), passes MES_11 (01/02/2024) and gets 11. In
    // ascending order it would stop at month 2.
    QString sql = QStringLiteral("CASE");
    for (int mes = DadosGraficos::kMeses; mes >= 2; --mes)
        sql += QStringLiteral(" WHEN %1 >= :%2 THEN %3").arg(data, NomeMes(mes)).arg(mes);
    return sql + QStringLiteral(" ELSE 1 END");
}

// The company filter in a form the planners can estimate; 0 keeps every row
// with a company.
QString FiltroEmpresa(const QString& coluna)
{
    return QStringLiteral("((:CODIGO_EMPRESA = 0 AND %1 IS NOT NULL) OR %1 = :CODIGO_EMPRESA)").arg(coluna);
}

// The summary's first level of slaughter lines summed by month and kind. The
// amount is multiplied before it is divided, so both backends round the
// same cent.
QStringList SqlAbateMensal(const tdb::Dialect& d)
{
    // The inner statement shares each settlement's total over its lines within this period, so
    // here the share spans the twelve months, not a single one.
    const QString periodo = "la.DATA BETWEEN :DATA_INICIAL AND " + d.endOfDay(":DATA_FINAL");
    // The inner groups arrive already rounded to cents and are only added here. A value of 30000
    // over a carcass weight of 3000 gives 30000 * 15 / 3000 = 150 per arroba.
    QStringList sql = {
        "SELECT M.MES, M.ID_GENERO, M.DESCRICAO_GENERO,",
        "       SUM(M.VALOR_TOTAL) VALOR_TOTAL,",
        "       SUM(M.PESO_BRUTO) PESO_BRUTO,",
        "       CASE WHEN SUM(M.PESO_BRUTO) = 0 THEN 0",
        "            ELSE ROUND(SUM(M.VALOR_TOTAL) * 15 / SUM(M.PESO_BRUTO), 2) END VALOR_ARROBA",
        "  FROM (SELECT " + CasoMes("G1.DATA") + " MES,",
        "               G1.ID_GENERO, G1.DESCRICAO_GENERO, G1.VALOR_TOTAL, G1.PESO_BRUTO",
        "          FROM (",
    };
    for (const QString& linha : SqlAbateAgrupadoSintetico(d, periodo))
        sql << "                " + linha;
    sql << "               ) G1) M"
        << " GROUP BY M.MES, M.ID_GENERO, M.DESCRICAO_GENERO"
        << " ORDER BY M.ID_GENERO, M.DESCRICAO_GENERO, M.MES";
    return sql;
}

// Unlike slaughter, item values are added unrounded and each month is rounded once.
QStringList SqlComprasMensal(const tdb::Dialect& d)
{
    return {
        "SELECT C.MES, ROUND(SUM(C.VALOR), 2) VALOR_COMPRA",
        "  FROM (SELECT " + CasoMes("RM.DATA_RECEPCAO") + " MES,",
        "               RM.VALOR_UNITARIO * RM.PESO_NOTA VALOR",
        "          FROM TALVO_PEC.V_RELACAO_MATERIAPRIMA RM",
        "         WHERE " + FiltroEmpresa("RM.CODIGO_EMPRESA"),
        "           AND RM.DATA_RECEPCAO BETWEEN :DATA_INICIAL AND " + d.endOfDay(":DATA_FINAL"),
        "           AND RM.TIPO_RECEPCAO IN ('R', 'C', 'M')) C",
        " GROUP BY C.MES",
        " ORDER BY C.MES",
    };
}

void Abrir(tdb::Query& q, const QStringList& sql, const FiltrosRelatorio& f)
{
    q.close();
    q.setSql(sql);
    q.setParam("CODIGO_EMPRESA", f.CodigoEmpresa);
    // The filter's own initial date is ignored; the range starts at month 1's first day.
    q.setParam("DATA_INICIAL", tapp::wallClock(DadosGraficos::InicioMes(f.DataFinal, 1)));
    q.setParam("DATA_FINAL", tapp::wallClock(f.DataFinal));
    for (int mes = 2; mes <= DadosGraficos::kMeses; ++mes)
        q.setParam(NomeMes(mes), tapp::wallClock(DadosGraficos::InicioMes(f.DataFinal, mes)));
    q.open();
}

int Mes(const tdb::DataSet& ds, int linha)
{
    return ds.value(linha, ds.fieldIndex(QStringLiteral("MES"))).toInt();
}

double Numero(const tdb::DataSet& ds, int linha, const char* campo)
{
    return ds.value(linha, ds.fieldIndex(QString::fromLatin1(campo))).toDouble();
}

} // namespace

DadosGraficos::DadosGraficos()
{
    Q_AbateMensal.setObjectName(QStringLiteral("Q_AbateMensal"));
    Q_ComprasMensal.setObjectName(QStringLiteral("Q_ComprasMensal"));
}

QDate DadosGraficos::InicioMes(const QDate& dataFinal, int mes)
{
    // Going through day 1 keeps addMonths from clipping short months: for 15/03/2024, month 1 is
    // 11 months back, 01/04/2023.
    return QDate(dataFinal.year(), dataFinal.month(), 1).addMonths(mes - kMeses);
}

void DadosGraficos::Abrir(const FiltrosRelatorio& filtros)
{
    // Cleared first, so aberto() stays false if either query throws.
    m_dataFinal = QDate();
    tdb::Dialect& d = Q_AbateMensal.database().dialect();
    ::Abrir(Q_AbateMensal, SqlAbateMensal(d), filtros);
    ::Abrir(Q_ComprasMensal, SqlComprasMensal(d), filtros);
    m_dataFinal = filtros.DataFinal;
}

QStringList DadosGraficos::Meses() const
{
    QStringList meses;
    for (int mes = 1; mes <= kMeses; ++mes)
        meses << InicioMes(m_dataFinal, mes).toString(QStringLiteral("MM/yyyy"));
    return meses;
}

std::vector<DadosGraficos::Especie> DadosGraficos::ValorArrobaPorEspecie() const
{
    const tdb::DataSet& ds = Q_AbateMensal;
    std::vector<Especie> especies;
    // Maps code and description to a position in the vector, which itself keeps the query's order
    // by code.
    std::map<std::pair<QString, QString>, size_t> indice;
    const int id = ds.fieldIndex(QStringLiteral("ID_GENERO"));
    const int descricao = ds.fieldIndex(QStringLiteral("DESCRICAO_GENERO"));
    for (int linha = 0; linha < ds.rowCount(); ++linha) {
        const std::pair<QString, QString> chave{ds.value(linha, id).toString(), ds.value(linha, descricao).toString()};
        auto it = indice.find(chave);
        if (it == indice.end()) {
            it = indice.emplace(chave, especies.size()).first;
            especies.push_back({chave.second, {}});
        }
        const int mes = Mes(ds, linha);
        // The SQL prices zero weight as 0; skipping it leaves the month empty instead of plotting
        // a false zero price.
        if (mes >= 1 && mes <= kMeses && Numero(ds, linha, "PESO_BRUTO") != 0)
            especies[it->second].valorArroba[static_cast<size_t>(mes - 1)] = Numero(ds, linha, "VALOR_ARROBA");
    }
    return especies;
}

// Plain assignment is enough because the query groups to one row per month.
std::array<double, DadosGraficos::kMeses> DadosGraficos::ValorCompraPorMes() const
{
    std::array<double, kMeses> valores{};
    const tdb::DataSet& ds = Q_ComprasMensal;
    for (int linha = 0; linha < ds.rowCount(); ++linha) {
        const int mes = Mes(ds, linha);
        if (mes >= 1 && mes <= kMeses)
            valores[static_cast<size_t>(mes - 1)] = Numero(ds, linha, "VALOR_COMPRA");
    }
    return valores;
}
