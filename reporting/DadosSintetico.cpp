#include "reporting/DadosSintetico.h"

#include "platform/app/Dialogs.h"
#include "platform/app/Error.h"
#include "platform/app/WallClock.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"

#include <QDateTime>

#include <algorithm>

const QString DadosSintetico::MensagemSemDados = QStringLiteral("Não Existem Dados para o Período Informado!");

namespace {

// Heads and weight per head count only on the weighing that matches the
// order's pricing basis, so each head is counted once.
const QString kPesagemDaBase = QStringLiteral(
    "(OC.PESO_MORTO = 1 AND LO.TIPO_PESO = 'M') OR (OC.PESO_MORTO = 0 AND LO.TIPO_PESO = 'V')");

// The company filter: 0 keeps every row whose company is not null, as
// "col = DECODE(:CODIGO_EMPRESA, 0, col, :CODIGO_EMPRESA)" does, in a form
// the planners can estimate (PostgreSQL cannot see through the function).
QString FiltroEmpresa(const QString& coluna)
{
    return QStringLiteral("((:CODIGO_EMPRESA = 0 AND %1 IS NOT NULL) OR %1 = :CODIGO_EMPRESA)").arg(coluna);
}

// One row per priced weighing line of a slaughter lot of a settlement that is
// not cancelled, with its share of the settlement's total value. The share is
// a window sum over the lines of the settlement that pass `filtroPeriodo`,
// taken in a level of its own (W) over the lines (L) in settlement order.
// Neither a sorted query nor one with a window function is merged into the
// query above it, so the routines behind VALOR_ACERTO and VALOR_BRUTO run
// once per line, not once per use of the column.
// The quartered (cold) weight goes with the carcass line of its own class
// only: the lot's whole weight on every line would count it once per line
// and per class, and the cold-shrink percentage would turn meaningless.
// Zero divisors are tested with CASE: some backends evaluate every argument
// of DECODE, the division included. Amounts multiply before they divide
// (weight x price / 15, gross x total / sum): a decimal division is finite,
// and dividing first turns an exact half cent into a value just below it,
// which ROUND then takes down.
// The term averages whole seconds and divides by a day once, so that an
// average of exactly k + 1/2 days reaches ROUND as exactly that.
// The term's payment entries are looked up per settlement of the order
// (lookupJoin): on a server that has no statistics of the plant yet, a plain
// join reads every payment entry of the plant for every line.
QStringList SqlLinhasAbate(const tdb::Dialect& d, const QString& filtroPeriodo)
{
    return {
        "SELECT W.*,",
        "       CASE WHEN W.SOMA_BRUTO * W.VALOR_ACERTO = 0 THEN 0",
        "            ELSE W.VALOR_BRUTO * W.VALOR_ACERTO / W.SOMA_BRUTO",
        "       END VALOR_TOTAL",
        "  FROM (SELECT L.*, SUM(L.VALOR_BRUTO) OVER (PARTITION BY L.ID_ACERTO) SOMA_BRUTO",
        "  FROM (SELECT OC.CODIGO_EMPRESA,",
        "               EMP.RAZAO_SOCIAL,",
        "               LA.DATA,",
        "               OC.DATA_ABATE,",
        "               E.SEXO,",
        "               GE.ID_GRUPO_ESPECIE,",
        "               GE.DESCRICAO DESCRICAO_GRUPO_ESPECIE,",
        "               G.ID_GENERO,",
        "               G.DESCRICAO DESCRICAO_GENERO,",
        "               A.ID_ACERTO,",
        "               OC.ID_ORDEM_COMPRA_GADO,",
        "               LA.ID_LOTE_ABATE,",
        "               CASE WHEN " + kPesagemDaBase + " THEN LO.QUANTIDADE ELSE 0 END CABECAS,",
        "               CASE WHEN " + kPesagemDaBase + " THEN LO.PESO / LO.QUANTIDADE ELSE 0 END PESO_CABECA,",
        "               DECODE(LO.TIPO_PESO, 'V', ROUND(LO.QUANTIDADE, 3), 0) CABECAS_VIVO,",
        "               DECODE(LO.TIPO_PESO, 'V', LO.PESO, 0) PESO_VIVO,",
        "               DECODE(LO.TIPO_PESO, 'V', 0, LO.QUANTIDADE) CABECAS_MORTO,",
        "               DECODE(LO.TIPO_PESO, 'V', 0, LO.PESO) PESO_MORTO,",
        "               DECODE(LO.TIPO_PESO, 'M', LO.PESO, 0) PESO_BRUTO,",
        // CASE, not DECODE: a function's arguments are all evaluated, and the
        // sub-select would run for the live-weight lines too.
        "               CASE WHEN LO.TIPO_PESO = 'M' THEN",
        "                      NVL((SELECT SUM(Q.PESO)",
        "                             FROM TALVO_PEC.REGISTRO_ABATE RA, TALVO_PCP.QUARTEIO Q",
        "                            WHERE RA.ID_LOTE_ABATE = LA.ID_LOTE_ABATE",
        "                              AND RA.ID_CLASSIFICACAO_PESAGEM = LO.ID_CLASSIFICACAO_PESAGEM",
        "                              AND RA.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE), 0) ELSE 0 END PESO_QUARTEIO,",
        "               ROUND(NVL((SELECT AVG(NVL(" + d.secondDiff("TP.DATA_VENCIMENTO_ORIGINAL", "TP.DATA_EMISSAO")
            + ", FP.DIAS * 86400)) / 86400 PRAZO_MEDIO",
        "                            FROM TALVO_PEC.ACERTO A",
        "                            " + d.lookupJoin("TALVO_PEC.ACERTO_FORMA_PAGAMENTO", "AFP", "A.ID_ACERTO = AFP.ID_ACERTO"),
        "                            LEFT JOIN TALVO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = AFP.SEQUENCIAL_TITULO_PAGAR",
        "                            LEFT JOIN TALVO_MAT.FORMA_PAGAMENTO FP ON FP.CODIGO_FORMA_PAGAMENTO = AFP.CODIGO_FORMA_PAGAMENTO",
        "                           WHERE A.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO),",
        "                         NVL((SELECT AVG(FP.DIAS)",
        "                                FROM TALVO_PEC.FORMA_PAGAMENTO_ORDEM_COMPRA PO, TALVO_MAT.FORMA_PAGAMENTO FP",
        "                               WHERE PO.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO",
        "                                 AND FP.CODIGO_FORMA_PAGAMENTO = PO.CODIGO_FORMA_PAGAMENTO",
        "                                 AND FP.DIAS <> 0), 0))) PRAZO_MEDIO,",
        "               DECODE(" + d.function("talvo_pec.pkg_param_ordem_compra_gado.unidade_compra", {"oc.codigo_empresa"})
            + ", '@', LO.PESO * LO.VALOR_UNITARIO / 15, LO.PESO * LO.VALOR_UNITARIO) VALOR_BRUTO,",
        "               " + d.function("talvo_pec.pkg_acerto.valor_total_acerto", {"a.id_acerto"}) + " VALOR_ACERTO",
        "          FROM TALVO_PEC.LOTE_ABATE_PRECO LO,",
        "               TALVO_PEC.LOTE_ABATE LA,",
        "               TALVO_PEC.ORDEM_COMPRA_GADO OC,",
        "               TALVO_PEC.CLASSIFICACAO_PESAGEM CA,",
        "               TALVO_PEC.ESPECIE_GADO E,",
        "               TALVO_PEC.GRUPO_ESPECIE GE,",
        "               TALVO_PEC.GENERO G,",
        "               TALVO_FIS.EMPRESA EMP,",
        "               TALVO_PEC.ACERTO_LOTE AL,",
        "               TALVO_PEC.ACERTO A",
        "         WHERE CA.ID_CLASSIFICACAO_PESAGEM = LO.ID_CLASSIFICACAO_PESAGEM",
        "           AND LO.ID_LOTE_ABATE = LA.ID_LOTE_ABATE",
        "           AND E.ID_ESPECIE_GADO = CA.ID_ESPECIE_GADO",
        "           AND GE.ID_GRUPO_ESPECIE = E.ID_GRUPO_ESPECIE",
        "           AND G.ID_GENERO = E.ID_GENERO",
        "           AND OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO",
        "           AND EMP.CODIGO_EMPRESA = OC.CODIGO_EMPRESA",
        "           AND LA.ID_LOTE_ABATE = AL.ID_LOTE_ABATE",
        "           AND A.ID_ACERTO = AL.ID_ACERTO",
        "           AND " + FiltroEmpresa("oc.CODIGO_EMPRESA"),
        "           AND " + filtroPeriodo,
        "           AND A.CANCELADO = 0",
        "           AND LO.QUANTIDADE > 0",
        "         ORDER BY A.ID_ACERTO) L) W",
        " ORDER BY W.ID_ACERTO",
    };
}

QStringList Recuado(const QStringList& linhas, const QString& margem)
{
    QStringList out;
    for (const QString& l : linhas)
        out << margem + l;
    return out;
}

// The lines summed per company, lot date, species group, kind, sex, slaughter
// date and term.
QStringList SqlAbatePorPrazo(const tdb::Dialect& d, const QString& filtroPeriodo)
{
    QStringList sql = {
        "SELECT B.CODIGO_EMPRESA, B.DATA, B.ID_GRUPO_ESPECIE, B.ID_GENERO, B.DESCRICAO_GENERO, B.SEXO,",
        "       B.DESCRICAO_GRUPO_ESPECIE, B.DATA_ABATE, B.RAZAO_SOCIAL, B.PRAZO_MEDIO,",
        "       SUM(B.CABECAS) CABECAS,",
        "       SUM(B.PESO_CABECA) PESO_CABECA,",
        "       SUM(B.CABECAS_VIVO) CABECAS_VIVO,",
        "       SUM(B.PESO_VIVO) PESO_VIVO,",
        "       SUM(B.CABECAS_MORTO) CABECAS_MORTO,",
        "       SUM(B.PESO_MORTO) PESO_MORTO,",
        "       SUM(B.PESO_BRUTO) PESO_BRUTO,",
        "       SUM(B.PESO_QUARTEIO) PESO_QUARTEIO,",
        "       ROUND(SUM(B.VALOR_TOTAL), 2) VALOR_TOTAL",
        "  FROM (",
    };
    sql << Recuado(SqlLinhasAbate(d, filtroPeriodo), "        ");
    sql << "       ) B"
        << " GROUP BY B.CODIGO_EMPRESA, B.DATA, B.ID_GRUPO_ESPECIE, B.ID_GENERO, B.DESCRICAO_GENERO, B.SEXO,"
        << "          B.DESCRICAO_GRUPO_ESPECIE, B.DATA_ABATE, B.RAZAO_SOCIAL, B.PRAZO_MEDIO";
    return sql;
}

QStringList SqlRelatorio(const tdb::Dialect& d)
{
    return {
        "SELECT DECODE(:CODIGO_EMPRESA, 0, '0 - Todas',",
        "              (SELECT EMP.CODIGO_EMPRESA || ' - ' || EMP.razao_social",
        "                 FROM talvo_fis.empresa EMP",
        "                WHERE EMP.codigo_empresa = :CODIGO_EMPRESA)) P_EMPRESA,",
        "       CAST(:P_PERIODO AS VARCHAR(23)) P_PERIODO,",
        "       " + d.currentUser() + " P_USUARIO",
        "  FROM dual",
    };
}

// The slaughter table dates a line by its lot, the last day extended.
QString PeriodoAbate(const tdb::Dialect& d)
{
    return "la.DATA BETWEEN :DATA_INICIAL AND " + d.endOfDay(":DATA_FINAL");
}

// The split dates a slaughter line by its order's slaughter day, the last day
// not extended.
QString PeriodoAbatePorPrazo()
{
    return QStringLiteral("OC.DATA_ABATE BETWEEN :DATA_INICIAL AND :DATA_FINAL");
}

// The conditions on the raw-material rows (alias RM) of the purchase table.
QStringList CondicoesCompras(const tdb::Dialect& d)
{
    return {
        FiltroEmpresa("RM.CODIGO_EMPRESA"),
        "RM.DATA_RECEPCAO BETWEEN :DATA_INICIAL AND " + d.endOfDay(":DATA_FINAL"),
        "RM.TIPO_RECEPCAO IN ('R', 'C', 'M')",
    };
}

// ... and of the split: every kind of reception, the last day not extended.
QStringList CondicoesComprasPorPrazo()
{
    return {
        FiltroEmpresa("RM.CODIGO_EMPRESA"),
        QStringLiteral("RM.DATA_RECEPCAO BETWEEN :DATA_INICIAL AND :DATA_FINAL"),
    };
}

// " WHERE a", "   AND b", ... at a margin.
QStringList Onde(const QStringList& condicoes, const QString& margem)
{
    QStringList out;
    for (int i = 0; i < condicoes.size(); ++i)
        out << margem + (i == 0 ? QStringLiteral(" WHERE ") : QStringLiteral("   AND ")) + condicoes.at(i);
    return out;
}

QStringList SqlAbate(const tdb::Dialect& d)
{
    const QString periodo = PeriodoAbate(d);
    QStringList sql = {
        "SELECT R.*,",
        "       DECODE(R.SEXO, 'F', 'FÊMEAS', 'M', 'MACHOS') TIPO_SEXO,",
        "       SUM(R.CABECAS) OVER (PARTITION BY R.SEXO) TOTAL_CABECAS_SEXO",
        "  FROM (SELECT G2.ID_GRUPO_ESPECIE, G2.SEXO, G2.DESCRICAO_GRUPO_ESPECIE, G2.ID_GENERO, G2.DESCRICAO_GENERO,",
        "               SUM(G2.CABECAS) CABECAS,",
        "               SUM(G2.PESO_VIVO) PESO_VIVO,",
        "               SUM(G2.PESO_MORTO) PESO_MORTO,",
        "               SUM(G2.QUEBRA_RENDIMENTO) QUEBRA_RENDIMENTO,",
        "               SUM(G2.VALOR_TOTAL) VALOR_TOTAL,",
        "               SUM(G2.PESO_QUEBRA_FRIO) PESO_QUEBRA_FRIO,",
        "               CASE WHEN SUM(G2.CABECAS) = 0 THEN 0",
        "                    ELSE ROUND(SUM(G2.PESO_BRUTO) / SUM(G2.CABECAS), 3) END PESO_CABECA,",
        "               CASE WHEN SUM(G2.CABECAS) = 0 THEN 0",
        "                    ELSE ROUND(SUM(G2.PESO_BRUTO) / (SUM(G2.CABECAS) * 15), 2) END ARROBA_CABECA,",
        "               CASE WHEN SUM(G2.CABECAS) = 0 THEN 0",
        "                    ELSE ROUND(SUM(G2.VALOR_TOTAL) / SUM(G2.CABECAS), 2) END VALOR_CABECA,",
        "               CASE WHEN SUM(G2.PESO_BRUTO) = 0 THEN 0",
        "                    ELSE ROUND(SUM(G2.VALOR_TOTAL) * 15 / SUM(G2.PESO_BRUTO), 2) END VALOR_ARROBA,",
        "               CASE WHEN SUM(G2.PESO_BRUTO) = 0 THEN 0",
        "                    ELSE ROUND(SUM(G2.VALOR_TOTAL) / SUM(G2.PESO_BRUTO), 2) END VALOR_PESO,",
        "               CASE WHEN SUM(G2.PESO_BRUTO) = 0 THEN 0",
        "                    ELSE ROUND((SUM(G2.PESO_BRUTO) - SUM(G2.PESO_QUARTEIO)) * 100 / SUM(G2.PESO_BRUTO)) END PERCENTUAL_QUEBRA_FRIO",
        "          FROM (SELECT G1.*,",
        "                       CASE WHEN G1.PESO_VIVO > 0 THEN G1.PESO_MORTO - G1.PESO_VIVO ELSE 0 END QUEBRA_RENDIMENTO,",
        "                       G1.PESO_QUARTEIO PESO_QUEBRA_FRIO",
        "                  FROM (",
    };
    sql << Recuado(SqlAbatePorPrazo(d, periodo), "                        ");
    sql << "                       ) G1) G2"
        << "         GROUP BY G2.ID_GRUPO_ESPECIE, G2.SEXO, G2.DESCRICAO_GRUPO_ESPECIE, G2.ID_GENERO, G2.DESCRICAO_GENERO) R"
        // Oracle lists a missing sex last; say so for the backends that would not.
        << " ORDER BY R.SEXO NULLS LAST, R.ID_GRUPO_ESPECIE, R.DESCRICAO_GRUPO_ESPECIE, R.ID_GENERO, R.DESCRICAO_GENERO";
    return sql;
}

QStringList SqlCompras(const tdb::Dialect& d)
{
    QStringList sql = {
        "SELECT RM.SEQUENCIAL_PRODUTO,",
        "       RM.CODIGO_PRODUTO,",
        "       RM.DESCRICAO_PRODUTO,",
        "       SUM(RM.QTDE_NOTA) QTDE_NOTA,",
        "       SUM(RM.PESO_NOTA) PESO_NOTA,",
        "       SUM(RM.VALOR_UNITARIO * RM.PESO_NOTA) VALOR_NOTA,",
        "       SUM(RM.QTDE_RECEPCAO) QTDE_RECEPCAO,",
        "       SUM(RM.PESO_RECEPCAO) PESO_RECEPCAO,",
        "       SUM(RM.VALOR_UNITARIO * RM.PESO_RECEPCAO) VALOR_RECEPCAO,",
        "       SUM(RM.QTDE_NOTA) - SUM(RM.QTDE_RECEPCAO) QTDE_DIFERENCA,",
        "       SUM(RM.PESO_NOTA) - SUM(RM.PESO_RECEPCAO) PESO_DIFERENCA,",
        "       SUM(RM.VALOR_UNITARIO * RM.PESO_NOTA) - SUM(RM.VALOR_UNITARIO * RM.PESO_RECEPCAO) VALOR_DIFERENCA",
        "  FROM TALVO_PEC.V_RELACAO_MATERIAPRIMA RM",
    };
    sql << Onde(CondicoesCompras(d), QString());
    sql << " GROUP BY RM.DESCRICAO_PRODUTO, RM.CODIGO_PRODUTO, RM.SEQUENCIAL_PRODUTO"
        << " ORDER BY " + d.nameOrder("RM.DESCRICAO_PRODUTO") + ", RM.CODIGO_PRODUTO";
    return sql;
}

// Slaughter by the order's slaughter date and purchases by reception date,
// neither extending the last day, summed per term.
QStringList SqlValorPorPrazo(const tdb::Dialect& d)
{
    QStringList sql = {
        "SELECT TMP.PRAZO_MEDIO,",
        "       SUM(TMP.VALOR_TOTAL_ABATE) VALOR_ABATE,",
        "       SUM(TMP.VALOR_TOTAL_COMPRA) VALOR_COMPRA,",
        "       SUM(TMP.VALOR_TOTAL_ABATE) + SUM(TMP.VALOR_TOTAL_COMPRA) VALOR_RESUMO,",
        "       SUM(SUM(TMP.VALOR_TOTAL_ABATE)) OVER () VALOR_TOTAL_ABATE,",
        "       SUM(SUM(TMP.VALOR_TOTAL_COMPRA)) OVER () VALOR_TOTAL_COMPRA,",
        "       SUM(SUM(TMP.VALOR_TOTAL_ABATE) + SUM(TMP.VALOR_TOTAL_COMPRA)) OVER () VALOR_TOTAL_RESUMO",
        "  FROM (SELECT NVL(AB.PRAZO_MEDIO, 0) PRAZO_MEDIO,",
        "               AB.VALOR_TOTAL VALOR_TOTAL_ABATE,",
        "               0 VALOR_TOTAL_COMPRA",
        "          FROM (",
    };
    sql << Recuado(SqlAbatePorPrazo(d, PeriodoAbatePorPrazo()), "                ");
    sql << "               ) AB"
        << "        UNION ALL"
        << "        SELECT NVL(RM.PRAZO_MEDIO, 0) PRAZO_MEDIO,"
        << "               0 VALOR_TOTAL_ABATE,"
        << "               (RM.VALOR_UNITARIO * RM.PESO_NOTA) VALOR_TOTAL_COMPRA"
        << "          FROM TALVO_PEC.V_RELACAO_MATERIAPRIMA RM";
    sql << Onde(CondicoesComprasPorPrazo(), QStringLiteral("        "));
    sql.last() += QStringLiteral(") TMP");
    sql << " GROUP BY TMP.PRAZO_MEDIO ORDER BY TMP.PRAZO_MEDIO DESC";
    return sql;
}

// The run's three values, for the names the statement uses.
void DefinirParametros(tdb::Query& q, const FiltrosRelatorio& filtros)
{
    const std::pair<const char*, QVariant> valores[] = {
        {"CODIGO_EMPRESA", filtros.CodigoEmpresa},
        {"DATA_INICIAL", tapp::wallClock(filtros.DataInicial)},
        {"DATA_FINAL", tapp::wallClock(filtros.DataFinal)},
    };
    for (const auto& [nome, valor] : valores) {
        if (q.hasParam(nome))
            q.setParam(nome, valor);
    }
}

void Reabrir(tdb::Query& q, const QStringList& sql, const FiltrosRelatorio& filtros)
{
    q.close();
    q.setSql(sql);
    DefinirParametros(q, filtros);
    q.open();
}

tdb::Dialect& DialetoDe(tdb::Query& q)
{
    return q.database().dialect();
}

// Suspends a dataset's display updates for a scope.
class ControlesSuspensos {
public:
    explicit ControlesSuspensos(tdb::DataSet& ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlesSuspensos() { m_ds.enableControls(); }
    ControlesSuspensos(const ControlesSuspensos&) = delete;
    ControlesSuspensos& operator=(const ControlesSuspensos&) = delete;

private:
    tdb::DataSet& m_ds;
};

} // namespace

std::vector<FaixaPrazo> LerFaixasPrazo(tdb::DataSet& Q_PrazoPagamento)
{
    ControlesSuspensos suspensos(Q_PrazoPagamento);
    std::vector<FaixaPrazo> faixas;
    Q_PrazoPagamento.last();
    for (int k = Q_PrazoPagamento.rowCount(); k >= 1; --k) {
        FaixaPrazo faixa;
        faixa.Descricao = Q_PrazoPagamento.fieldByName("DESCRICAO").AsString();
        faixa.ValorInicial = Q_PrazoPagamento.fieldByName("VALOR_INICIAL").AsFloat();
        faixa.ValorFinal = Q_PrazoPagamento.fieldByName("VALOR_FINAL").AsFloat();
        faixas.push_back(faixa);
        if (k > 1)
            Q_PrazoPagamento.prior();
    }
    std::reverse(faixas.begin(), faixas.end());
    return faixas;
}

DadosSintetico::DadosSintetico()
{
    Q_Relatorio.setObjectName("Q_Relatorio");
    Q_Abate.setObjectName("Q_Abate");
    Q_Compras.setObjectName("Q_Compras");
    Q_ValorPorPrazo.setObjectName("Q_ValorPorPrazo");
    Q_ResumoPorPrazoPagamento.setObjectName("Q_ResumoPorPrazoPagamento");
    auto numero = [](const char* nome) { return tdb::FieldDef{nome, tdb::FieldType::Float, QString(), 0}; };
    Q_ResumoPorPrazoPagamento.setFields({
        numero("ORDEM"),
        tdb::FieldDef{"DESCRICAO", tdb::FieldType::String, QString(), TamanhoDescricaoResumo},
        numero("VALOR_ABATE"),
        numero("VALOR_COMPRA"),
        numero("VALOR_RESUMO"),
        numero("PERCENTUAL_ABATE"),
        numero("PERCENTUAL_COMPRA"),
        numero("PERCENTUAL_RESUMO"),
    });
}

QString DadosSintetico::TextoPeriodo(const QDate& inicial, const QDate& final)
{
    return inicial.toString("dd/MM/yyyy") + " a " + final.toString("dd/MM/yyyy");
}

void DadosSintetico::Executar(const FiltrosRelatorio& filtros, tdb::DataSet& Q_PrazoPagamento)
{
    AbrirDados(filtros);
    if (SemDados()) {
        tapp::Dialogs::instance().messageDlg(MensagemSemDados, tapp::MsgType::Warning, tapp::mbOK);
        tapp::Abort();
    }
    GerarResumoPorPrazo(filtros, Q_PrazoPagamento);
}

void DadosSintetico::AbrirDados(const FiltrosRelatorio& filtros)
{
    tdb::Dialect& d = DialetoDe(Q_Relatorio);
    Q_Relatorio.close();
    Q_Relatorio.setSql(SqlRelatorio(d));
    DefinirParametros(Q_Relatorio, filtros);
    // The period is formatted here: the backends share no spelling of a
    // date-to-text conversion.
    Q_Relatorio.setParam("P_PERIODO", TextoPeriodo(filtros.DataInicial, filtros.DataFinal));
    Q_Relatorio.open();
    Reabrir(Q_Abate, SqlAbate(d), filtros);
    Reabrir(Q_Compras, SqlCompras(d), filtros);
}

void DadosSintetico::GerarResumoPorPrazo(const FiltrosRelatorio& filtros, tdb::DataSet& Q_PrazoPagamento)
{
    Q_ResumoPorPrazoPagamento.close();
    Reabrir(Q_ValorPorPrazo, SqlValorPorPrazo(DialetoDe(Q_ValorPorPrazo)), filtros);
    TotaisPorPrazo totais;
    const std::vector<ValorPorPrazo> prazos = LerValoresPorPrazo(totais);
    m_faixasResumo = LerFaixasPrazo(Q_PrazoPagamento);
    PreencherResumo(::GerarResumoPorPrazo(prazos, m_faixasResumo, totais));
}

std::vector<ValorPorPrazo> DadosSintetico::LerValoresPorPrazo(TotaisPorPrazo& totais)
{
    tdb::Query& q = Q_ValorPorPrazo;
    std::vector<ValorPorPrazo> prazos;
    q.first();
    if (!q.eof()) {
        totais.Abate = q.fieldByName("VALOR_TOTAL_ABATE").AsFloat();
        totais.Compra = q.fieldByName("VALOR_TOTAL_COMPRA").AsFloat();
        totais.Resumo = q.fieldByName("VALOR_TOTAL_RESUMO").AsFloat();
    }
    for (; !q.eof(); q.next()) {
        ValorPorPrazo prazo;
        prazo.PrazoMedio = q.fieldByName("PRAZO_MEDIO").AsFloat();
        prazo.ValorAbate = q.fieldByName("VALOR_ABATE").AsFloat();
        prazo.ValorCompra = q.fieldByName("VALOR_COMPRA").AsFloat();
        prazo.ValorResumo = q.fieldByName("VALOR_RESUMO").AsFloat();
        prazos.push_back(prazo);
    }
    q.first();
    return prazos;
}

void DadosSintetico::PreencherResumo(const std::vector<LinhaResumoPorPrazo>& linhas)
{
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(linhas.size());
    for (const LinhaResumoPorPrazo& l : linhas) {
        rows.push_back({double(l.Ordem), l.Descricao, l.ValorAbate, l.ValorCompra, l.ValorResumo, l.PercentualAbate,
                        l.PercentualCompra, l.PercentualResumo});
    }
    Q_ResumoPorPrazoPagamento.setRows(std::move(rows));
    Q_ResumoPorPrazoPagamento.open();
}

QStringList SqlAbateAgrupadoSintetico(const tdb::Dialect& d, const QString& filtroPeriodo)
{
    return SqlAbatePorPrazo(d, filtroPeriodo);
}

QStringList SqlLinhasAbateSintetico(const tdb::Dialect& d, const QString& filtroPeriodo)
{
    return SqlLinhasAbate(d, filtroPeriodo);
}

OrigemResumo OrigemTabelas(const tdb::Dialect& d)
{
    return {PeriodoAbate(d), CondicoesCompras(d)};
}

OrigemResumo OrigemDivisaoPorPrazo()
{
    return {PeriodoAbatePorPrazo(), CondicoesComprasPorPrazo()};
}

void DefinirParametrosSintetico(tdb::Query& q, const FiltrosRelatorio& filtros)
{
    DefinirParametros(q, filtros);
}
