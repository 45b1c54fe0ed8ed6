#include "reporting/DadosAnalitico.h"

#include "platform/app/WallClock.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"

#include <QDateTime>

namespace {

// A code's digits without leading zeros; "0" for an empty code.
QString CodigoOuZero(const QString& codigo)
{
    const QString digitos = codigo.trimmed();
    int inicio = 0;
    while (inicio < digitos.size() && digitos.at(inicio) == QLatin1Char('0'))
        ++inicio;
    return inicio == digitos.size() ? QStringLiteral("0") : digitos.mid(inicio);
}

// Measure summed per sex and overall, and the prefix of the two sums' names.
struct Medida {
    const char* coluna;
    const char* prefixo;
};

const Medida kMedidas[] = {
    {"QTDE_NOTA", "QUANTIDADE"},
    {"PESO_NOTA", "PESO"},
    {"VALOR_UNITARIO", "VALOR_UNITARIO"},
    {"ARROBA_CABECA", "ARROBA_CABECA"},
    {"VALOR_COMPRA_BRUTO", "VALOR_COMPRA_BRUTO"},
    {"KM_NEGOCIADO", "KM_NEGOCIADO"},
    {"VALOR_FRETE", "VALOR_FRETE"},
    {"COMISSAO", "COMISSAO"},
    {"TOTAL", "TOTAL"},
    {"VALOR_CABECA", "VALOR_CABECA"},
    {"VALOR_ARROBA", "VALOR_ARROBA"},
    {"VALOR_KG", "VALOR_KG"},
    {"VALOR_ICMS", "VALOR_ICMS"},
};

// An optional filter: `todos` (the parameter's "no filter" value) keeps every
// row whose column is not null, any other value the rows equal to it. This is
// what "col = DECODE(:P, 0, col, :P)" selects, nulls included, written so the
// planners can estimate it: behind the function PostgreSQL expects one row
// where there are hundreds and nests its joins accordingly.
QString FiltroOpcional(const QString& coluna, const QString& parametro, const QString& todos = QStringLiteral("0"))
{
    return QStringLiteral("((%2 = %3 AND %1 IS NOT NULL) OR %1 = %2)").arg(coluna, parametro, todos);
}

// The sums of every measure over the lines, per sex (`escopo` "SEXO") or
// overall ("GERAL").
QStringList SqlSomas(const QString& escopo)
{
    QStringList linhas;
    for (const Medida& m : kMedidas) {
        linhas << "                        SUM(L." + QString::fromLatin1(m.coluna) + ") " + QString::fromLatin1(m.prefixo)
                + "_TOTAL_" + escopo + ",";
    }
    linhas.last().chop(1);  // no comma after the last column
    return linhas;
}

// Average prices from gross value, freight and commission of one scope
// ("SEXO" or "GERAL"), over its sums named `s`.
QStringList SqlMedias(const QString& escopo, const QString& s)
{
    const QString custo = QStringLiteral("(%2.VALOR_COMPRA_BRUTO_TOTAL_%1 + %2.VALOR_FRETE_TOTAL_%1 + %2.COMISSAO_TOTAL_%1)").arg(escopo, s);
    const QString quantidade = s + ".QUANTIDADE_TOTAL_" + escopo;
    const QString peso = s + ".PESO_TOTAL_" + escopo;
    return {
        "                CASE WHEN " + quantidade + " = 0 THEN 0 ELSE ROUND(" + custo + " / " + quantidade + ", 2) END MEDIA_VALOR_CABECA_TOTAL_" + escopo + ",",
        "                CASE WHEN " + peso + " = 0 THEN 0 ELSE ROUND(" + custo + " * 15 / " + peso + ", 2) END MEDIA_VALOR_ARROBA_TOTAL_" + escopo + ",",
        "                CASE WHEN " + peso + " = 0 THEN 0 ELSE ROUND(" + custo + " / " + peso + ", 2) END MEDIA_VALOR_KG_TOTAL_" + escopo,
    };
}

// The totals of one scope with its average prices: `grupo` empty, one row
// over all lines; "SEXO", one row per sex (purchases and species without
// sex share the null one).
QStringList SqlTotais(const QString& escopo, const QString& grupo)
{
    QStringList sql = {"        (SELECT S.*,"};
    sql << SqlMedias(escopo, QStringLiteral("S"));
    sql << (grupo.isEmpty() ? QStringLiteral("           FROM (SELECT") : "           FROM (SELECT L." + grupo + ",");
    sql << SqlSomas(escopo);
    sql << "                   FROM LINHAS L" + (grupo.isEmpty() ? QString() : " GROUP BY L." + grupo) + ") S)";
    return sql;
}

// The orders of the period and of the chosen company and supplier, as `o`
// names ORDEM_COMPRA_GADO in a statement.
QString FiltroOrdens(const QString& o)
{
    return o + ".DATA_ABATE BETWEEN :DATA_INICIAL AND :DATA_FINAL"
        + "\n                            AND " + FiltroOpcional(o + ".CODIGO_EMPRESA", ":CODIGO_EMPRESA")
        + "\n                            AND " + FiltroOpcional(o + ".CODIGO_PECUARISTA", ":CODIGO_FORNECEDOR");
}

// What an order of the period brings to the sums per order and species: its
// priced weighing lines, the totals of its settlements that are not
// cancelled, the days of those settlements' payment entries and the days of
// its planned payment forms that are not immediate. One stream per source,
// each reading the period's orders through their slaughter date.
QStringList SqlFontesOrdens(const tdb::Dialect& d)
{
    const QString ordens = FiltroOrdens(QStringLiteral("OCA"));
    return {
        "                         SELECT OCB.ID_ORDEM_COMPRA_GADO,",
        "                                OCB.DATA_ABATE,",
        "                                CA.ID_ESPECIE_GADO,",
        "                                UC.UNIDADE_COMPRA,",
        "                                OCB.CODIGO_EMPRESA,",
        "                                OCB.CODIGO_PECUARISTA,",
        "                                OCB.RASTREADO,",
        "                                OCB.KM_NEGOCIADO,",
        "                                OCB.ID_ASSESSOR,",
        "                                OCB.VALOR_FRETE,",
        "                                OCB.VALOR_COMISSAO_CABECA,",
        "                                OCB.ALIQUOTA_ICMS,",
        "                                LO.QUANTIDADE,",
        "                                LO.PESO,",
        "                                LO.PESO * LO.VALOR_UNITARIO AS VALOR_PESO,",
        "                                CAST(NULL AS NUMERIC) AS VALOR_ACERTO,",
        "                                CAST(NULL AS NUMERIC) AS SEGUNDOS,",
        "                                CAST(NULL AS INTEGER) AS DIAS",
        "                           FROM TALVO_PEC.LOTE_ABATE_PRECO LO",
        "                           JOIN TALVO_PEC.LOTE_ABATE LA",
        "                             ON LA.ID_LOTE_ABATE = LO.ID_LOTE_ABATE",
        "                           JOIN TALVO_PEC.ORDEM_COMPRA_GADO OCB",
        "                             ON OCB.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO",
        "                           JOIN TALVO_PEC.CLASSIFICACAO_PESAGEM CA",
        "                             ON CA.ID_CLASSIFICACAO_PESAGEM = LO.ID_CLASSIFICACAO_PESAGEM",
        "                           LEFT JOIN TALVO_PEC.PARAM_ORDEM_COMPRA_GADO UC",
        "                             ON UC.CODIGO_EMPRESA = OCB.CODIGO_EMPRESA",
        "                          WHERE LO.TIPO_PESO = CASE WHEN OCB.PESO_MORTO = 1 THEN 'M' ELSE 'V' END",
        "                            AND " + FiltroOrdens(QStringLiteral("OCB")),
        "                         UNION ALL",
        "                         SELECT OCA.ID_ORDEM_COMPRA_GADO, OCA.DATA_ABATE, NULL, NULL, NULL, NULL, NULL, NULL, NULL,",
        "                                NULL, NULL, NULL, NULL, NULL, NULL,",
        "                                AC.VALOR_TOTAL, NULL, NULL",
        "                           FROM TALVO_PEC.ORDEM_COMPRA_GADO OCA",
        "                           JOIN TALVO_PEC.ACERTO AC",
        "                             ON AC.ID_ORDEM_COMPRA_GADO = OCA.ID_ORDEM_COMPRA_GADO",
        "                          WHERE AC.CANCELADO = 0",
        "                            AND " + ordens,
        "                         UNION ALL",
        "                         SELECT OCA.ID_ORDEM_COMPRA_GADO, OCA.DATA_ABATE, NULL, NULL, NULL, NULL, NULL, NULL, NULL,",
        "                                NULL, NULL, NULL, NULL, NULL, NULL,",
        "                                NULL, COALESCE(" + d.secondDiff("TP.DATA_VENCIMENTO_ORIGINAL", "TP.DATA_EMISSAO")
            + ", FP.DIAS * 86400), NULL",
        "                           FROM TALVO_PEC.ORDEM_COMPRA_GADO OCA",
        "                           JOIN TALVO_PEC.ACERTO A",
        "                             ON A.ID_ORDEM_COMPRA_GADO = OCA.ID_ORDEM_COMPRA_GADO",
        "                           JOIN TALVO_PEC.ACERTO_FORMA_PAGAMENTO AFP",
        "                             ON AFP.ID_ACERTO = A.ID_ACERTO",
        "                           LEFT JOIN TALVO_FIN.TITULO_PAGAR TP",
        "                             ON TP.SEQUENCIAL_TITULO_PAGAR = AFP.SEQUENCIAL_TITULO_PAGAR",
        "                           LEFT JOIN TALVO_MAT.FORMA_PAGAMENTO FP",
        "                             ON FP.CODIGO_FORMA_PAGAMENTO = AFP.CODIGO_FORMA_PAGAMENTO",
        "                          WHERE A.CANCELADO = 0",
        "                            AND " + ordens,
        "                         UNION ALL",
        "                         SELECT OCA.ID_ORDEM_COMPRA_GADO, OCA.DATA_ABATE, NULL, NULL, NULL, NULL, NULL, NULL, NULL,",
        "                                NULL, NULL, NULL, NULL, NULL, NULL,",
        "                                NULL, NULL, FP.DIAS",
        "                           FROM TALVO_PEC.ORDEM_COMPRA_GADO OCA",
        "                           JOIN TALVO_PEC.FORMA_PAGAMENTO_ORDEM_COMPRA PO",
        "                             ON PO.ID_ORDEM_COMPRA_GADO = OCA.ID_ORDEM_COMPRA_GADO",
        "                           JOIN TALVO_MAT.FORMA_PAGAMENTO FP",
        "                             ON FP.CODIGO_FORMA_PAGAMENTO = PO.CODIGO_FORMA_PAGAMENTO",
        "                          WHERE FP.DIAS <> 0",
        "                            AND " + ordens,
    };
}

// The lines of TALVO_PEC.V_RELACAO_ABATE_ANALITICO for the period's orders,
// column for column, read from the plant's tables. The view looks the
// settled total and the payment term up once per line; a plant keeps the
// view's text it was created with, so the report reads the tables itself and
// every plant, old or new, gets the same plan.
//
// The streams of SqlFontesOrdens are summed in one grouping: per order and
// species the lines, per order (species null) the settlements and the term.
// A window over the order hands its settled total and term to its species,
// whose lines remain once ESPECIE_GADO is joined. No per-order sum is joined
// to the lines, so a server without statistics of the plant finds no join
// that it could nest and repeat per line. Each rounded amount is computed
// once, in the window's level, which no planner flattens into the line.
QStringList SqlLinhasAbate(const tdb::Dialect& d)
{
    const QString ordem = QStringLiteral("OVER (PARTITION BY G.ID_ORDEM_COMPRA_GADO, G.DATA_ABATE)");
    QStringList sql = {
        "(SELECT L.CODIGO_EMPRESA,",
        "        L.ID_ORDEM_COMPRA_GADO,",
        "        L.DATA_ABATE,",
        "        L.CODIGO_PECUARISTA,",
        "        F.RAZAO_SOCIAL AS PECUARISTA,",
        "        CID.CODIGO AS CODIGO_CIDADE,",
        "        F.CIDADE,",
        "        F.UF,",
        "        E.ID_ESPECIE_GADO,",
        "        E.SEXO,",
        "        E.DESCRICAO AS DESCRICAO_PRODUTO,",
        "        CASE WHEN L.RASTREADO = 1 THEN 'S' ELSE 'N' END AS RASTREADO,",
        "        L.QUANTIDADE,",
        "        L.PESO,",
        "        L.VALOR_UNITARIO,",
        "        L.VALOR_COMPRA_BRUTO,",
        "        L.VALOR_COMPRA,",
        "        L.VALOR_ICMS,",
        "        L.VALOR_FRETE,",
        "        L.KM_NEGOCIADO,",
        "        ASS.NOME AS ASSESSOR,",
        "        L.COMISSAO,",
        "        L.PRAZO,",
        "        L.VALOR_COMPRA + L.VALOR_FRETE + L.COMISSAO AS TOTAL,",
        "        CASE WHEN L.QUANTIDADE = 0 THEN 0",
        "             ELSE ROUND((L.VALOR_COMPRA + L.VALOR_FRETE + L.COMISSAO) / L.QUANTIDADE, 2) END AS VALOR_CABECA,",
        "        CASE WHEN L.PESO = 0 THEN 0",
        "             ELSE ROUND((L.VALOR_COMPRA + L.VALOR_FRETE + L.COMISSAO) * 15 / L.PESO, 2) END AS VALOR_ARROBA,",
        "        CASE WHEN L.PESO = 0 THEN 0",
        "             ELSE ROUND((L.VALOR_COMPRA + L.VALOR_FRETE + L.COMISSAO) / L.PESO, 2) END AS VALOR_KG",
        "   FROM (SELECT G.CODIGO_EMPRESA,",
        "                G.ID_ORDEM_COMPRA_GADO,",
        "                G.DATA_ABATE,",
        "                G.CODIGO_PECUARISTA,",
        "                G.ID_ESPECIE_GADO,",
        "                G.RASTREADO,",
        "                G.KM_NEGOCIADO,",
        "                G.ID_ASSESSOR,",
        "                G.QUANTIDADE,",
        "                G.PESO,",
        "                CASE WHEN G.PESO = 0 THEN 0",
        "                     ELSE ROUND(G.VALOR_PESO / G.PESO, 2) END AS VALOR_UNITARIO,",
        "                ROUND(G.VALOR_PESO / G.UNIDADE, 2) AS VALOR_COMPRA_BRUTO,",
        "                CASE WHEN MAX(G.VALOR_ACERTADO) " + ordem + " IS NULL THEN ROUND(G.VALOR_PESO / G.UNIDADE, 2)",
        "                     WHEN SUM(G.VALOR_PESO) " + ordem + " = 0 THEN 0",
        "                     ELSE ROUND(MAX(G.VALOR_ACERTADO) " + ordem + " * G.VALOR_PESO",
        "                                / SUM(G.VALOR_PESO) " + ordem + ", 2) END AS VALOR_COMPRA,",
        "                ROUND(G.VALOR_PESO * G.ALIQUOTA_ICMS / (100.0 * G.UNIDADE), 2) AS VALOR_ICMS,",
        "                CASE WHEN SUM(G.QUANTIDADE) " + ordem + " = 0 THEN 0",
        "                     ELSE ROUND(G.VALOR_FRETE * G.QUANTIDADE",
        "                                / SUM(G.QUANTIDADE) " + ordem + ", 2) END AS VALOR_FRETE,",
        "                ROUND(G.QUANTIDADE * G.VALOR_COMISSAO_CABECA, 2) AS COMISSAO,",
        "                ROUND(COALESCE(MAX(G.PRAZO_ACERTOS) " + ordem + ", MAX(G.PRAZO_PREVISTO) " + ordem + ", 0)) AS PRAZO",
        "           FROM (SELECT S.ID_ORDEM_COMPRA_GADO,",
        "                        S.DATA_ABATE,",
        "                        S.ID_ESPECIE_GADO,",
        "                        S.CODIGO_EMPRESA,",
        "                        S.CODIGO_PECUARISTA,",
        "                        S.RASTREADO,",
        "                        S.KM_NEGOCIADO,",
        "                        S.ID_ASSESSOR,",
        "                        S.VALOR_FRETE,",
        "                        S.VALOR_COMISSAO_CABECA,",
        "                        S.ALIQUOTA_ICMS,",
        "                        SUM(S.QUANTIDADE) AS QUANTIDADE,",
        "                        SUM(S.PESO) AS PESO,",
        "                        SUM(S.VALOR_PESO) AS VALOR_PESO,",
        "                        CASE WHEN S.UNIDADE_COMPRA = '@' THEN 15 ELSE 1 END AS UNIDADE,",
        "                        SUM(S.VALOR_ACERTO) AS VALOR_ACERTADO,",
        "                        AVG(S.SEGUNDOS) / 86400 AS PRAZO_ACERTOS,",
        "                        AVG(S.DIAS) AS PRAZO_PREVISTO",
        "                   FROM (",
    };
    sql << SqlFontesOrdens(d);
    // The order's own values follow the grouping's keys: they are the same
    // on all lines of the order, and null with its other sources.
    sql << "                        ) S"
        << "                  GROUP BY S.ID_ORDEM_COMPRA_GADO, S.DATA_ABATE, S.ID_ESPECIE_GADO, S.UNIDADE_COMPRA,"
        << "                           S.CODIGO_EMPRESA, S.CODIGO_PECUARISTA, S.RASTREADO, S.KM_NEGOCIADO, S.ID_ASSESSOR,"
        << "                           S.VALOR_FRETE, S.VALOR_COMISSAO_CABECA, S.ALIQUOTA_ICMS) G) L"
        << "   JOIN TALVO_PEC.ESPECIE_GADO E"
        << "     ON E.ID_ESPECIE_GADO = L.ID_ESPECIE_GADO"
        << "   JOIN TALVO_MAT.FORNECEDOR F"
        << "     ON F.CODIGO_FORNECEDOR = L.CODIGO_PECUARISTA"
        << "   LEFT JOIN TALVO_FIN.CEP CEP"
        << "     ON CEP.CEP = F.CEP"
        << "   LEFT JOIN TALVO_FIN.CIDADE CID"
        << "     ON CID.CODIGO = CEP.CODIGO_CIDADE"
        << "   LEFT JOIN TALVO_PEC.ASSESSOR ASS"
        << "     ON ASS.ID_ASSESSOR = L.ID_ASSESSOR) T";
    return sql;
}

// The items of TALVO_PEC.V_RELACAO_MATPRIMA_ANALITICO received in the period,
// read from the plant's tables for the reason SqlLinhasAbate gives. The
// invoice's payables join the item and are averaged per item, in place of the
// view's look-up per line; the grouping follows the reception date, the order
// in which the items are read. The filters of the purchase block are applied
// here too, before the grouping, which they would not pass on the server.
QStringList SqlItensCompra(const tdb::Dialect& d)
{
    return {
        "(SELECT N.CODIGO_EMPRESA,",
        "        N.CODIGO_FORNECEDOR,",
        "        N.SEQUENCIAL_NOTA_ENTRADA,",
        "        N.NUMERO_NOTA_ENTRADA,",
        "        R.TIPO_RECEPCAO,",
        "        R.DATA_RECEPCAO,",
        "        P.SEQUENCIAL_PRODUTO,",
        "        P.CODIGO_PRODUTO,",
        "        P.DESCRICAO AS DESCRICAO_PRODUTO,",
        "        I.QUANTIDADE AS QTDE_NOTA,",
        "        I.PESO AS PESO_NOTA,",
        "        R.QUANTIDADE AS QTDE_RECEPCAO,",
        "        R.PESO AS PESO_RECEPCAO,",
        "        I.VALOR_UNITARIO,",
        "        I.VALOR_TOTAL,",
        "        I.VALOR_ICMS,",
        "        I.VALOR_FRETE AS FRETE,",
        "        ROUND(COALESCE(AVG(" + d.secondDiff("TP.DATA_VENCIMENTO_ORIGINAL", "TP.DATA_EMISSAO")
            + ") / 86400, FP.DIAS)) AS PRAZO_MEDIO",
        "   FROM TALVO_PCP.RECEPCAO_MATERIA_PRIMA R",
        "   JOIN TALVO_MAT.NOTA_ENTRADA_ITEM I",
        "     ON I.SEQUENCIAL_NOTA_ENTRADA = R.SEQUENCIAL_NOTA_ENTRADA",
        "    AND I.SEQUENCIAL_ITEM = R.SEQUENCIAL_ITEM",
        "   JOIN TALVO_MAT.NOTA_ENTRADA N",
        "     ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA",
        "   JOIN TALVO_VEN.PRODUTO P",
        "     ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO",
        "   LEFT JOIN TALVO_MAT.FORMA_PAGAMENTO FP",
        "     ON FP.CODIGO_FORMA_PAGAMENTO = N.CODIGO_FORMA_PAGAMENTO",
        "   LEFT JOIN TALVO_FIN.TITULO_PAGAR TP",
        "     ON TP.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA",
        "  WHERE R.DATA_RECEPCAO BETWEEN :DATA_INICIAL AND :DATA_FINAL",
        "    AND R.TIPO_RECEPCAO IN ('R', 'C', 'M')",
        "    AND " + FiltroOpcional("N.CODIGO_EMPRESA", ":CODIGO_EMPRESA"),
        "    AND " + FiltroOpcional("N.CODIGO_FORNECEDOR", ":CODIGO_FORNECEDOR"),
        "    AND " + FiltroOpcional("P.CODIGO_PRODUTO", ":CODIGO_PRODUTO", "'0'"),
        "  GROUP BY R.DATA_RECEPCAO, R.SEQUENCIAL_RECEPCAO, I.SEQUENCIAL_NOTA_ENTRADA, I.SEQUENCIAL_ITEM,",
        "           N.SEQUENCIAL_NOTA_ENTRADA, P.SEQUENCIAL_PRODUTO, FP.CODIGO_FORMA_PAGAMENTO) M",
    };
}

// Quotients multiply before they divide (cost * 15 / weight, not cost /
// (weight / 15)): a decimal division is finite, and dividing first turns an
// amount that ends in exactly half a cent into one just below it, which ROUND
// then takes down.
//
// The state filter compares upper case on both sides, so a state typed in
// lower case on a record is found when all states or its own are asked for.
QStringList SqlAbate(const tdb::Dialect& d)
{
    QStringList sql = {
        "                --Abate",
        "                SELECT T.SEXO SEXO,",
        "                       T.CODIGO_EMPRESA CODIGO_EMPRESA,",
        "                       T.DATA_ABATE DATA,",
        "                       T.CODIGO_PECUARISTA CODIGO_FORNECEDOR,",
        "                       T.ID_ORDEM_COMPRA_GADO NOTA,",
        "                       T.PECUARISTA NOME_FORNECEDOR,",
        "                       T.CIDADE CIDADE_FORNECEDOR,",
        "                       T.UF UF_FORNECEDOR,",
        "                       T.RASTREADO RASTREADO,",
        "                       0 SEQUENCIAL_PRODUTO,",
        "                       T.DESCRICAO_PRODUTO DESCRICAO_PRODUTO,",
        "                       0 NUMERO_NOTA_ENTRADA,",
        "                       T.QUANTIDADE QTDE_NOTA,",
        "                       T.PESO PESO_NOTA,",
        "                       0 QTDE_RECEPCAO,",
        "                       0 PESO_RECEPCAO,",
        "                       T.VALOR_ICMS VALOR_ICMS,",
        "                       T.VALOR_FRETE VALOR_FRETE,",
        "                       T.TOTAL TOTAL,",
        "                       T.VALOR_UNITARIO VALOR_UNITARIO,",
        "                       T.PRAZO PRAZO_MEDIO,",
        "                       'A' TIPO,",
        "                       CASE WHEN T.QUANTIDADE = 0 THEN 0 ELSE T.PESO / (T.QUANTIDADE * 15) END ARROBA_CABECA,",
        "                       T.VALOR_COMPRA VALOR_COMPRA,",
        "                       T.KM_NEGOCIADO KM_NEGOCIADO,",
        "                       T.ASSESSOR ASSESSOR,",
        "                       T.COMISSAO COMISSAO,",
        "                       T.VALOR_CABECA VALOR_CABECA,",
        "                       T.VALOR_ARROBA VALOR_ARROBA,",
        "                       T.VALOR_KG VALOR_KG,",
        "                       T.VALOR_COMPRA_BRUTO VALOR_COMPRA_BRUTO,",
        "                       TRIM(" + d.currentUser() + ") P_USUARIO,",
        "                       '0' CODIGO_PRODUTO",
        "                  FROM ",
    };
    sql << SqlLinhasAbate(d);
    // The period, company and supplier are the orders' and are applied to
    // them, in SqlFontesOrdens.
    sql << QStringList{
        "                 WHERE " + FiltroOpcional("T.CODIGO_CIDADE", ":CIDADE"),
        "                   AND " + FiltroOpcional("T.ID_ESPECIE_GADO", ":ID_ESPECIE_GADO"),
        "                   AND " + FiltroOpcional("UPPER(T.UF)", "UPPER(:UF)", "'E'"),
        // Drill-down from the summary: its block, its species, its term.
        "                   AND :TIPO_DETALHE <> 'C'",
        "                   AND (:DETALHE_ESPECIE = 0",
        "                        OR T.ID_ESPECIE_GADO IN (SELECT E.ID_ESPECIE_GADO",
        "                                                   FROM TALVO_PEC.ESPECIE_GADO E",
        "                                                  WHERE E.ID_GRUPO_ESPECIE = :ID_GRUPO_ESPECIE",
        "                                                    AND E.ID_GENERO = :ID_GENERO",
        "                                                    AND NVL(E.SEXO, '*') = :SEXO_ESPECIE))",
        "                   AND (:DETALHE_PRAZO = 0 OR NVL(T.PRAZO, 0) BETWEEN :PRAZO_INICIAL AND :PRAZO_FINAL)",
    };
    return sql;
}

QStringList SqlMateriaPrima(const tdb::Dialect& d)
{
    QStringList sql = {
        "                --Materia Prima",
        "                SELECT NULL SEXO,",
        "                       M.CODIGO_EMPRESA,",
        "                       M.DATA_RECEPCAO DATA,",
        "                       F.CODIGO_FORNECEDOR,",
        "                       M.SEQUENCIAL_NOTA_ENTRADA NOTA,",
        "                       F.RAZAO_SOCIAL NOME_FORNECEDOR,",
        "                       F.CIDADE CIDADE_FORNECEDOR,",
        "                       F.UF UF_FORNECEDOR,",
        "                       NULL RASTREADO,",
        "                       M.SEQUENCIAL_PRODUTO,",
        "                       M.DESCRICAO_PRODUTO,",
        "                       M.NUMERO_NOTA_ENTRADA,",
        "                       M.QTDE_NOTA,",
        "                       M.PESO_NOTA,",
        "                       M.QTDE_RECEPCAO,",
        "                       M.PESO_RECEPCAO,",
        "                       M.VALOR_ICMS,",
        "                       M.FRETE VALOR_FRETE,",
        "                       M.VALOR_TOTAL TOTAL,",
        "                       M.VALOR_UNITARIO,",
        "                       M.PRAZO_MEDIO,",
        "                       'C' TIPO,",
        "                       0 ARROBA_CABECA,",
        "                       0 VALOR_COMPRA,",
        "                       0 KM_NEGOCIADO,",
        "                       NULL ASSESSOR,",
        "                       0 COMISSAO,",
        "                       CASE WHEN M.QTDE_NOTA = 0 THEN 0",
        "                            ELSE (M.VALOR_TOTAL + M.FRETE + 0 /*Comissao*/) / M.QTDE_NOTA END VALOR_CABECA,",
        "                       CASE WHEN M.PESO_NOTA = 0 THEN 0",
        "                            ELSE (M.VALOR_TOTAL + M.FRETE + 0 /*Comissao*/) * 15 / M.PESO_NOTA END VALOR_ARROBA,",
        "                       CASE WHEN M.PESO_NOTA = 0 THEN 0",
        "                            ELSE (M.VALOR_TOTAL + M.FRETE + 0 /*Comissao*/) / M.PESO_NOTA END VALOR_KG,",
        "                       ROUND((M.VALOR_UNITARIO * M.PESO_NOTA ),2) VALOR_COMPRA_BRUTO,",
        "                       TRIM(" + d.currentUser() + ") P_USUARIO,",
        "                       M.CODIGO_PRODUTO",
        "                  FROM ",
    };
    sql << SqlItensCompra(d);
    sql.last() += QLatin1Char(',');
    sql << QStringList{
        "                       TALVO_MAT.FORNECEDOR F,",
        "                       TALVO_FIN.CEP CEP,",
        "                       TALVO_FIN.CIDADE CID,",
        "                       TALVO_MAT.ESTADO EST",
        "                 WHERE M.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR",
        "                   AND CEP.CEP = F.CEP",
        "                   AND CID.CODIGO = CEP.CODIGO_CIDADE",
        "                   AND EST.UF = CID.UF",
        "                   AND M.TIPO_RECEPCAO IN('R','C','M')",
        "                   AND M.DATA_RECEPCAO BETWEEN :DATA_INICIAL AND :DATA_FINAL",
        "                   AND " + FiltroOpcional("M.CODIGO_EMPRESA", ":CODIGO_EMPRESA"),
        "                   AND " + FiltroOpcional("M.CODIGO_FORNECEDOR", ":CODIGO_FORNECEDOR"),
        "                   AND " + FiltroOpcional("CID.ID_CIDADE", ":CIDADE"),
        "                   AND " + FiltroOpcional("UPPER(F.UF)", "UPPER(:UF)", "'E'"),
        // The code is bound as text (see Executar), "0" for every product.
        "                   AND " + FiltroOpcional("M.CODIGO_PRODUTO", ":CODIGO_PRODUTO", "'0'"),
        "                   AND :TIPO_DETALHE <> 'A'",
        "                   AND (:DETALHE_PRAZO = 0 OR NVL(M.PRAZO_MEDIO, 0) BETWEEN :PRAZO_INICIAL AND :PRAZO_FINAL)",
    };
    return sql;
}

// The report's order of the lines named `l`. Purchases have no sex and come
// last, as Oracle sorts a null.
QString OrdemLinhas(const tdb::Dialect& d, const QString& l)
{
    return " ORDER BY " + l + ".SEXO NULLS LAST, " + l + ".DATA, " + d.nameOrder(l + ".NOME_FORNECEDOR") + ", "
        + d.nameOrder(l + ".DESCRICAO_PRODUTO") + ", " + l + ".NOTA";
}

// The totals columns of every line, in their order: per measure its sum per
// sex and overall, then the average prices per sex and overall.
QStringList ColunasTotais(const QString& ts = QString(), const QString& tg = QString())
{
    QStringList colunas;
    for (const Medida& m : kMedidas) {
        const QString prefixo = QString::fromLatin1(m.prefixo);
        colunas << ts + prefixo + "_TOTAL_SEXO" << tg + prefixo + "_TOTAL_GERAL";
    }
    for (const QString& escopo : {QStringLiteral("SEXO"), QStringLiteral("GERAL")}) {
        const QString t = escopo == QLatin1String("SEXO") ? ts : tg;
        for (const char* media : {"CABECA", "ARROBA", "KG"})
            colunas << t + "MEDIA_VALOR_" + QString::fromLatin1(media) + "_TOTAL_" + escopo;
    }
    return colunas;
}

// The lines of both blocks are read once, into LINHAS; the totals per sex
// and overall are grouped from them, each rounded average once per total.
// Materialized, each grouping is computed once. The sums read LINHAS in the
// order it was written, the order in which the window sums that this
// replaces read the lines: SQLite adds floats in reading order, so every
// total stays the same to the last bit.
// The totals go out first, one row per sex with the overall ones (PARTE 'T'
// for no sex, 'T=' and the sex otherwise), then the lines ('L') in the
// report's order without them; TotaisNasLinhas puts each line's totals on
// it. Sent on every line, the 34 totals were half of what the database
// formatted and the reader parsed.
QStringList SqlAnalitico(const tdb::Dialect& d)
{
    QStringList sql = {"WITH LINHAS AS MATERIALIZED ("};
    sql << SqlAbate(d);
    sql << "                UNION ALL";
    sql << SqlMateriaPrima(d);
    sql << "     ),";
    sql << "     TOTAIS_SEXO AS MATERIALIZED";
    sql << SqlTotais(QStringLiteral("SEXO"), QStringLiteral("SEXO"));
    sql.last() += ",";
    sql << "     TOTAIS_GERAL AS MATERIALIZED";
    sql << SqlTotais(QStringLiteral("GERAL"), QString());
    QStringList nulos;
    for (const QString& c : ColunasTotais())
        nulos << "NULL " + c;
    sql << "SELECT CASE WHEN TS.SEXO IS NULL THEN 'T' ELSE 'T=' || TS.SEXO END PARTE, X.*, NULL QUEBRA,"
        << "       " + ColunasTotais(QStringLiteral("TS."), QStringLiteral("TG.")).join(QStringLiteral(", "))
        << "  FROM TOTAIS_SEXO TS"
        << " CROSS JOIN TOTAIS_GERAL TG"
        << "  LEFT JOIN (SELECT L.* FROM LINHAS L WHERE 1 = 0) X ON 1 = 1"
        << "UNION ALL"
        << "SELECT 'L' PARTE, X.*,"
        << "       CASE WHEN X.TIPO = 'A' AND X.SEXO = 'F' THEN 'FÊMEAS ABATIDAS'"
        << "            WHEN X.TIPO = 'A' AND X.SEXO = 'M' THEN 'MACHOS ABATIDOS'"
        << "            ELSE 'COMPRAS' END QUEBRA,"
        << "       " + nulos.join(QStringLiteral(", "))
        << "  FROM (SELECT L.* FROM LINHAS L" + OrdemLinhas(d, QStringLiteral("L")) + ") X";
    return sql;
}

void DefinirDetalhe(tdb::Query& q, const FiltroDetalhe& d)
{
    q.setParam(QStringLiteral("TIPO_DETALHE"), d.Tipo.isEmpty() ? QStringLiteral("T") : d.Tipo);
    q.setParam(QStringLiteral("DETALHE_ESPECIE"), d.PorEspecie ? 1 : 0);
    q.setParam(QStringLiteral("ID_GRUPO_ESPECIE"), d.IdGrupoEspecie);
    q.setParam(QStringLiteral("ID_GENERO"), d.IdGenero);
    q.setParam(QStringLiteral("SEXO_ESPECIE"), d.Sexo);
    q.setParam(QStringLiteral("DETALHE_PRAZO"), d.PorPrazo ? 1 : 0);
    q.setParam(QStringLiteral("PRAZO_INICIAL"), d.PrazoInicial);
    q.setParam(QStringLiteral("PRAZO_FINAL"), d.PrazoFinal);
}

} // namespace

DadosAnalitico::DadosAnalitico() : m_totais(ColunasTotais())
{
    Q_Analitico.setObjectName(QStringLiteral("Q_Analitico"));
    Q_Analitico.setRowShaper(&m_totais);
}

void DadosAnalitico::Executar(const FiltrosRelatorio& filtros)
{
    Q_Analitico.close();
    Q_Analitico.setSql(SqlAnalitico(Q_Analitico.database().dialect()));
    Q_Analitico.setParam(QStringLiteral("CODIGO_EMPRESA"), filtros.CodigoEmpresa);
    Q_Analitico.setParam(QStringLiteral("DATA_INICIAL"), tapp::wallClock(filtros.DataInicial));
    Q_Analitico.setParam(QStringLiteral("DATA_FINAL"), tapp::wallClock(filtros.DataFinal));
    Q_Analitico.setParam(QStringLiteral("CODIGO_FORNECEDOR"), filtros.CodigoFornecedor);
    Q_Analitico.setParam(QStringLiteral("ID_ESPECIE_GADO"), filtros.IdEspecieGado);
    // Product codes are digit strings in the plant's tables: bound as text, so
    // that every backend compares text with text (0 still disables the filter).
    Q_Analitico.setParam(QStringLiteral("CODIGO_PRODUTO"), CodigoOuZero(filtros.CodigoProduto));
    Q_Analitico.setParam(QStringLiteral("CIDADE"), filtros.Cidade);
    Q_Analitico.setParam(QStringLiteral("UF"), filtros.UF);
    DefinirDetalhe(Q_Analitico, filtros.Detalhe);
    Q_Analitico.open();
}

CabecalhoAnalitico ComporCabecalhoAnalitico(const TextosFiltroAnalitico& textos)
{
    CabecalhoAnalitico c;
    c.ppEmpresa = textos.Empresa;
    c.ppPeriodo = textos.DataInicial + QStringLiteral(" a ") + textos.DataFinal;
    c.ppFornecedor = textos.Fornecedor;
    c.ppEspecie = textos.Especie;
    c.ppMunicipio = textos.Municipio;
    c.ppUF = textos.UF;
    const QString codigo = CodigoOuZero(textos.CodigoProduto);
    const bool nenhum = codigo == QLatin1String("0") || codigo.startsWith(QLatin1Char('-'));
    c.ppProdutos = nenhum ? textos.Produto : codigo + QStringLiteral(" - ") + textos.Produto;
    return c;
}
