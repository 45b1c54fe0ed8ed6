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

// Whether the statement needs the quartered weight (the set QT): only the
// levels that show the cold shrink do.
enum class Quarteio { Com, Sem };

// The lines a statement reads: those of one period, or at once those of the
// slaughter table's period and those of the split's, each line marked
// NA_TABELA and NA_DIVISAO (a line of both periods is read once). The two
// periods hold nearly the same lines, and the sets below then serve both.
struct LinhasLidas {
    QString periodo;          // the table's, or the only one
    QString periodoDivisao;   // empty: one period only
    bool ambos() const { return !periodoDivisao.isEmpty(); }
};

// A priced weighing line's columns.
QStringList SqlColunasLinha()
{
    return {
        "        SELECT OC.CODIGO_EMPRESA,",
        "               LA.DATA,",
        "               OC.DATA_ABATE,",
        "               CL.ID_GRUPO_ESPECIE,",
        "               CL.ID_GENERO,",
        "               CL.SEXO,",
        "               A.ID_ACERTO,",
        "               OC.ID_ORDEM_COMPRA_GADO,",
        "               LA.ID_LOTE_ABATE,",
        "               LO.ID_CLASSIFICACAO_PESAGEM,",
        "               LO.TIPO_PESO,",
        "               CASE WHEN " + kPesagemDaBase + " THEN LO.QUANTIDADE ELSE 0 END CABECAS,",
        "               CASE WHEN " + kPesagemDaBase + " THEN LO.PESO / LO.QUANTIDADE ELSE 0 END PESO_CABECA,",
        "               CASE WHEN LO.TIPO_PESO = 'V' THEN ROUND(LO.QUANTIDADE, 3) ELSE 0 END CABECAS_VIVO,",
        "               CASE WHEN LO.TIPO_PESO = 'V' THEN LO.PESO ELSE 0 END PESO_VIVO,",
        "               CASE WHEN LO.TIPO_PESO = 'V' THEN 0 ELSE LO.QUANTIDADE END CABECAS_MORTO,",
        "               CASE WHEN LO.TIPO_PESO = 'V' THEN 0 ELSE LO.PESO END PESO_MORTO,",
        "               CASE WHEN LO.TIPO_PESO = 'M' THEN LO.PESO ELSE 0 END PESO_BRUTO,",
        "               CASE WHEN UC.UNIDADE_COMPRA = '@' THEN LO.PESO * LO.VALOR_UNITARIO / 15",
        "                    ELSE LO.PESO * LO.VALOR_UNITARIO END VALOR_BRUTO",
    };
}

// Where the lines come from, the lines that pass `condicoes`. The table
// that leads is read first: the lots of a lot period through their date, the
// orders of a slaughter period through theirs.
enum class Primeira { Lote, Ordem };

QStringList SqlOrigemLinha(Primeira primeira, const QStringList& condicoes)
{
    QStringList sql = primeira == Primeira::Lote
                          ? QStringList{"          FROM TALVO_PEC.LOTE_ABATE LA", "         CROSS JOIN TALVO_PEC.ORDEM_COMPRA_GADO OC"}
                          : QStringList{"          FROM TALVO_PEC.ORDEM_COMPRA_GADO OC", "         CROSS JOIN TALVO_PEC.LOTE_ABATE LA"};
    sql << QStringList{
        "         CROSS JOIN UC",
        "         CROSS JOIN TALVO_PEC.ACERTO_LOTE AL",
        "         CROSS JOIN TALVO_PEC.ACERTO A",
        "         CROSS JOIN TALVO_PEC.LOTE_ABATE_PRECO LO",
        "         CROSS JOIN CLASSES CL",
        "         WHERE OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO",
        "           AND UC.CODIGO_EMPRESA = OC.CODIGO_EMPRESA",
        "           AND AL.ID_LOTE_ABATE = LA.ID_LOTE_ABATE",
        "           AND A.ID_ACERTO = AL.ID_ACERTO",
        "           AND LO.ID_LOTE_ABATE = LA.ID_LOTE_ABATE",
        "           AND CL.ID_CLASSIFICACAO_PESAGEM = LO.ID_CLASSIFICACAO_PESAGEM",
        "           AND " + FiltroEmpresa("OC.CODIGO_EMPRESA"),
    };
    for (const QString& c : condicoes)
        sql << "           AND " + c;
    sql << "           AND A.CANCELADO = 0"
        << "           AND LO.QUANTIDADE > 0";
    return sql;
}

QString Marcada(const QString& periodo)
{
    return "CASE WHEN " + periodo + " THEN 1 ELSE 0 END";
}

// One part of LINHAS: the lines `condicoes` keep, led by `primeira`, with
// the columns `marcas` after their own.
QStringList SqlParteLinhas(const QStringList& marcas, Primeira primeira, const QStringList& condicoes)
{
    QStringList sql = SqlColunasLinha();
    for (const QString& marca : marcas) {
        sql.last() += QLatin1Char(',');
        sql << "               " + marca;
    }
    return sql + SqlOrigemLinha(primeira, condicoes);
}

// The set LINHAS: one period's lines; or the table's period's lines, then
// the split's that are not among them.
QStringList SqlLinhas(const LinhasLidas& lidas)
{
    QStringList sql{"     LINHAS AS MATERIALIZED ("};
    if (!lidas.ambos()) {
        sql << SqlParteLinhas({}, Primeira::Lote, {lidas.periodo});
    } else {
        sql << SqlParteLinhas({"1 NA_TABELA", Marcada(lidas.periodoDivisao) + " NA_DIVISAO"}, Primeira::Lote, {lidas.periodo});
        sql << "        UNION ALL";
        sql << SqlParteLinhas({"0 NA_TABELA", "1 NA_DIVISAO"}, Primeira::Ordem,
                              {lidas.periodoDivisao, Marcada(lidas.periodo) + " = 0"});
    }
    sql.last() += QStringLiteral("),");
    return sql;
}

// The sets a priced weighing line of a slaughter lot of a settlement that is
// not cancelled needs, read once per report statement:
//   UC       the name and purchase unit of each company the company filter
//            keeps;
//   CLASSES  per weighing class: its species' group and kind, with their
//            names, and its sex (a class without them counts nowhere);
//   NOMES    the names of each group and kind of CLASSES;
//   LINHAS   the lines read (see LinhasLidas), with the ids of their
//            species' group and kind, their sex and their gross value;
//   ACERTOS  per settlement of the lines: the gross value of its lines
//            (SOMA_BRUTO; of the split's lines SOMA_BRUTO_DIVISAO when the
//            lines are marked) and its total (the routine runs once per
//            settlement);
//   ORDENS   per order of the lines (CHAVES_ORDEM): the payment term, the average of the
//            payment entries of its settlements (cancelled ones included:
//            due date as first agreed minus issue date of the payable, else
//            the days of the form), else of its planned forms that are not
//            immediate, else 0, rounded to whole days;
//   QT       per lot with carcass lines (of the table's period) and class:
//            the quartered weight.
// Looked up per line instead, each set would run once for every line of the
// period. A set reaches its tables per key of the lines (lookupJoin, and
// lookupLeftJoin for an entry's payable): on a server that has no statistics
// of the plant yet, a plain join would read every payment entry or payable
// of the plant, of every year, for a report of one month.
// The lines come first in every join (CROSS JOIN fixes the order on SQLite):
// without statistics SQLite starts from the smallest table, the six species,
// and reads the period's lots once per species.
// The lines keep only ids; the descriptions are joined to the sums, so the
// sorts and sums carry narrow rows. The classes and the companies are still
// joined to each line (without their texts): a line without them counts
// nowhere, not even in its settlement's gross value. They are small sets
// read once: joined as the plant's tables, on a server without statistics
// each line read the species, groups and kinds again.
// The term averages whole seconds and divides by a day once, so that an
// average of exactly k + 1/2 days reaches ROUND as exactly that. Amounts
// multiply before they divide (weight x price / 15, gross x total / sum): a
// decimal division is finite, and dividing first turns an exact half cent
// into a value just below it, which ROUND then takes down.
QStringList SqlConjuntosAbate(const tdb::Dialect& d, const LinhasLidas& lidas, Quarteio quarteio)
{
    QStringList sql = {
        "WITH UC AS MATERIALIZED (",
        "        SELECT EMP.CODIGO_EMPRESA,",
        "               EMP.RAZAO_SOCIAL,",
        "               " + d.function("talvo_pec.pkg_param_ordem_compra_gado.unidade_compra", {"EMP.CODIGO_EMPRESA"})
            + " UNIDADE_COMPRA",
        "          FROM TALVO_FIS.EMPRESA EMP",
        "         WHERE " + FiltroEmpresa("EMP.CODIGO_EMPRESA") + "),",
        "     CLASSES AS MATERIALIZED (",
        "        SELECT CA.ID_CLASSIFICACAO_PESAGEM, E.ID_GRUPO_ESPECIE, GE.DESCRICAO DESCRICAO_GRUPO_ESPECIE,",
        "               E.ID_GENERO, G.DESCRICAO DESCRICAO_GENERO, E.SEXO",
        "          FROM TALVO_PEC.CLASSIFICACAO_PESAGEM CA",
        "         CROSS JOIN TALVO_PEC.ESPECIE_GADO E",
        "         CROSS JOIN TALVO_PEC.GRUPO_ESPECIE GE",
        "         CROSS JOIN TALVO_PEC.GENERO G",
        "         WHERE E.ID_ESPECIE_GADO = CA.ID_ESPECIE_GADO",
        "           AND GE.ID_GRUPO_ESPECIE = E.ID_GRUPO_ESPECIE",
        "           AND G.ID_GENERO = E.ID_GENERO),",
        "     NOMES AS MATERIALIZED (",
        "        SELECT DISTINCT CLASSES.ID_GRUPO_ESPECIE, CLASSES.DESCRICAO_GRUPO_ESPECIE, CLASSES.ID_GENERO,",
        "               CLASSES.DESCRICAO_GENERO",
        "          FROM CLASSES),",
    };
    sql << SqlLinhas(lidas);
    sql << "     ACERTOS AS MATERIALIZED (" << "        SELECT LINHAS.ID_ACERTO,";
    if (!lidas.ambos()) {
        sql << "               SUM(LINHAS.VALOR_BRUTO) SOMA_BRUTO,";
    } else {
        sql << "               SUM(CASE WHEN LINHAS.NA_TABELA = 1 THEN LINHAS.VALOR_BRUTO END) SOMA_BRUTO,"
            << "               SUM(CASE WHEN LINHAS.NA_DIVISAO = 1 THEN LINHAS.VALOR_BRUTO END) SOMA_BRUTO_DIVISAO,";
    }
    sql << QStringList{
        "               " + d.function("talvo_pec.pkg_acerto.valor_total_acerto", {"LINHAS.ID_ACERTO"}) + " VALOR_ACERTO",
        "          FROM LINHAS",
        "         GROUP BY LINHAS.ID_ACERTO),",
        "     CHAVES_ORDEM AS MATERIALIZED (",
        "        SELECT DISTINCT LINHAS.ID_ORDEM_COMPRA_GADO FROM LINHAS),",
        "     ORDENS AS MATERIALIZED (",
        "        SELECT K.ID_ORDEM_COMPRA_GADO, ROUND(NVL(PA.PRAZO_MEDIO, NVL(PO.PRAZO_MEDIO, 0))) PRAZO_MEDIO",
        "          FROM CHAVES_ORDEM K",
        "          " + d.derivedSetJoin() + " (SELECT K.ID_ORDEM_COMPRA_GADO,",
        "                            AVG(NVL(" + d.secondDiff("TP.DATA_VENCIMENTO_ORIGINAL", "TP.DATA_EMISSAO")
            + ", FP.DIAS * 86400)) / 86400 PRAZO_MEDIO",
        "                       FROM CHAVES_ORDEM K",
        "                       " + d.lookupJoin("TALVO_PEC.ACERTO", "A", "A.ID_ORDEM_COMPRA_GADO = K.ID_ORDEM_COMPRA_GADO"),
        "                       " + d.lookupJoin("TALVO_PEC.ACERTO_FORMA_PAGAMENTO", "AFP", "AFP.ID_ACERTO = A.ID_ACERTO"),
        "                       " + d.lookupLeftJoin("TALVO_FIN.TITULO_PAGAR", "TP",
                                                "TP.SEQUENCIAL_TITULO_PAGAR = AFP.SEQUENCIAL_TITULO_PAGAR"),
        "                       LEFT JOIN TALVO_MAT.FORMA_PAGAMENTO FP ON FP.CODIGO_FORMA_PAGAMENTO = AFP.CODIGO_FORMA_PAGAMENTO",
        "                      GROUP BY K.ID_ORDEM_COMPRA_GADO) PA",
        "            ON PA.ID_ORDEM_COMPRA_GADO = K.ID_ORDEM_COMPRA_GADO",
        "          " + d.derivedSetJoin() + " (SELECT K.ID_ORDEM_COMPRA_GADO, AVG(FP.DIAS) PRAZO_MEDIO",
        "                       FROM CHAVES_ORDEM K",
        "                       " + d.lookupJoin("TALVO_PEC.FORMA_PAGAMENTO_ORDEM_COMPRA", "PO",
                                            "PO.ID_ORDEM_COMPRA_GADO = K.ID_ORDEM_COMPRA_GADO"),
        "                       JOIN TALVO_MAT.FORMA_PAGAMENTO FP ON FP.CODIGO_FORMA_PAGAMENTO = PO.CODIGO_FORMA_PAGAMENTO",
        "                      WHERE FP.DIAS <> 0",
        "                      GROUP BY K.ID_ORDEM_COMPRA_GADO) PO",
        "            ON PO.ID_ORDEM_COMPRA_GADO = K.ID_ORDEM_COMPRA_GADO)",
    };
    if (quarteio == Quarteio::Sem)
        return sql;
    const QString daTabela = lidas.ambos() ? QStringLiteral(" AND LINHAS.NA_TABELA = 1") : QString();
    sql.last() += QLatin1Char(',');
    sql << QStringList{
        "     QT AS MATERIALIZED (",
        "        SELECT RA.ID_LOTE_ABATE, RA.ID_CLASSIFICACAO_PESAGEM, SUM(Q.PESO) PESO",
        "          FROM (SELECT DISTINCT LINHAS.ID_LOTE_ABATE FROM LINHAS WHERE LINHAS.TIPO_PESO = 'M'" + daTabela + ") K",
        "          " + d.lookupJoin("TALVO_PEC.REGISTRO_ABATE", "RA", "RA.ID_LOTE_ABATE = K.ID_LOTE_ABATE"),
        "          " + d.lookupJoin("TALVO_PCP.QUARTEIO", "Q", "Q.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE"),
        "         GROUP BY RA.ID_LOTE_ABATE, RA.ID_CLASSIFICACAO_PESAGEM)",
    };
    return sql;
}

// Each line with its sets (alias L, AC, O, QT), for the levels that sum or
// list them. The quartered (cold) weight goes with the carcass line of its
// own class only: the lot's whole weight on every line would count it once
// per line and per class, and the cold-shrink percentage would turn
// meaningless. The line's share of its settlement's total is its gross value
// over the gross value of the settlement's lines in the period.
const QString kQuarteioDaLinha = QStringLiteral("CASE WHEN L.TIPO_PESO = 'M' THEN NVL(QT.PESO, 0) ELSE 0 END");
QString ValorDaLinha(const QString& soma = QStringLiteral("AC.SOMA_BRUTO"))
{
    return QStringLiteral("CASE WHEN %1 * AC.VALOR_ACERTO = 0 THEN 0 ELSE L.VALOR_BRUTO * AC.VALOR_ACERTO / %1 END").arg(soma);
}

// Every line has its settlement and its order among the sets; a quartered
// class without lines of its own is left out. `marca`: of marked lines, the
// mark of those that count (L.NA_TABELA or L.NA_DIVISAO); empty, every line.
// The condition on the lines stays inside a CASE: seen as a plain condition
// on L, PostgreSQL would turn the full join back into one it may loop.
QStringList SqlLinhasComConjuntos(const tdb::Dialect& d, const QString& margem, Quarteio quarteio,
                                  const QString& marca = QString())
{
    const QString junta = margem + "  " + d.derivedSetJoin();
    QStringList sql = {
        margem + "  FROM LINHAS L",
        junta + " ACERTOS AC ON AC.ID_ACERTO = L.ID_ACERTO",
        junta + " ORDENS O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO",
    };
    if (quarteio == Quarteio::Com)
        sql << junta + " QT ON QT.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND QT.ID_CLASSIFICACAO_PESAGEM = L.ID_CLASSIFICACAO_PESAGEM";
    sql << margem + " WHERE CASE WHEN L.ID_ACERTO IS NULL THEN 0 ELSE " + (marca.isEmpty() ? QStringLiteral("1") : marca)
               + " END = 1";
    return sql;
}

// The descriptions of a level (alias B) that carries the ids of the
// company, the species' group and the kind.
QStringList SqlDescricoes()
{
    return {
        " CROSS JOIN NOMES N",
        " CROSS JOIN UC EMP",
        " WHERE N.ID_GRUPO_ESPECIE = B.ID_GRUPO_ESPECIE",
        "   AND N.ID_GENERO = B.ID_GENERO",
        "   AND EMP.CODIGO_EMPRESA = B.CODIGO_EMPRESA",
    };
}

// One row per priced weighing line of a slaughter lot of a settlement that is
// not cancelled, with its share of the settlement's total value, in
// settlement order.
QStringList SqlLinhasAbate(const tdb::Dialect& d, const QString& filtroPeriodo)
{
    QStringList sql = SqlConjuntosAbate(d, {filtroPeriodo, QString()}, Quarteio::Com);
    // The valued lines are a set of their own. As a sub-select they would be
    // merged with the join to the names (and with whatever a caller joins to
    // them): a join condition on a line tells the planner that the sets'
    // rows without a line drop out, and it turns their full joins back into
    // joins it may loop over, once per line.
    sql.last() += QLatin1Char(',');
    sql << "     VALORADAS AS MATERIALIZED ("
        << "        SELECT L.*, O.PRAZO_MEDIO, AC.VALOR_ACERTO, AC.SOMA_BRUTO,"
        << "               " + kQuarteioDaLinha + " PESO_QUARTEIO,"
        << "               " + ValorDaLinha() + " VALOR_TOTAL";
    sql << SqlLinhasComConjuntos(d, "        ", Quarteio::Com);
    sql.last() += QStringLiteral(")");
    sql << "SELECT B.CODIGO_EMPRESA, EMP.RAZAO_SOCIAL, B.DATA, B.DATA_ABATE, B.SEXO,"
        << "       B.ID_GRUPO_ESPECIE, N.DESCRICAO_GRUPO_ESPECIE, B.ID_GENERO, N.DESCRICAO_GENERO,"
        << "       B.ID_ACERTO, B.ID_ORDEM_COMPRA_GADO, B.ID_LOTE_ABATE,"
        << "       B.CABECAS, B.PESO_CABECA, B.CABECAS_VIVO, B.PESO_VIVO, B.CABECAS_MORTO, B.PESO_MORTO, B.PESO_BRUTO,"
        << "       B.PESO_QUARTEIO, B.PRAZO_MEDIO, B.VALOR_BRUTO, B.VALOR_ACERTO, B.SOMA_BRUTO, B.VALOR_TOTAL"
        << "  FROM VALORADAS B";
    sql << SqlDescricoes();
    sql << " ORDER BY B.ID_ACERTO";
    return sql;
}

QStringList Recuado(const QStringList& linhas, const QString& margem)
{
    QStringList out;
    for (const QString& l : linhas)
        out << margem + l;
    return out;
}

// The lines summed per company, lot date, species group, kind, sex, slaughter
// date and term. The sums group by ids; the descriptions follow from them.
const QString kGruposPorPrazo =
    QStringLiteral("L.CODIGO_EMPRESA, L.DATA, L.ID_GRUPO_ESPECIE, L.ID_GENERO, L.SEXO, L.DATA_ABATE, O.PRAZO_MEDIO");

// The sums of the lines (of the marked ones that carry the mark `marca`)
// over the sets, a statement without its WITH.
QStringList SqlGruposAbate(const tdb::Dialect& d, const QString& marca = QString())
{
    QStringList sql = {
        "SELECT B.CODIGO_EMPRESA, B.DATA, B.ID_GRUPO_ESPECIE, B.ID_GENERO, N.DESCRICAO_GENERO, B.SEXO,",
        "       N.DESCRICAO_GRUPO_ESPECIE, B.DATA_ABATE, EMP.RAZAO_SOCIAL, B.PRAZO_MEDIO,",
        "       B.CABECAS, B.PESO_CABECA, B.CABECAS_VIVO, B.PESO_VIVO, B.CABECAS_MORTO, B.PESO_MORTO, B.PESO_BRUTO,",
        "       B.PESO_QUARTEIO, B.VALOR_TOTAL",
        "  FROM (SELECT L.CODIGO_EMPRESA, L.DATA, L.ID_GRUPO_ESPECIE, L.ID_GENERO, L.SEXO, L.DATA_ABATE, O.PRAZO_MEDIO,",
        "               SUM(L.CABECAS) CABECAS,",
        "               SUM(L.PESO_CABECA) PESO_CABECA,",
        "               SUM(L.CABECAS_VIVO) CABECAS_VIVO,",
        "               SUM(L.PESO_VIVO) PESO_VIVO,",
        "               SUM(L.CABECAS_MORTO) CABECAS_MORTO,",
        "               SUM(L.PESO_MORTO) PESO_MORTO,",
        "               SUM(L.PESO_BRUTO) PESO_BRUTO,",
        "               SUM(" + kQuarteioDaLinha + ") PESO_QUARTEIO,",
        "               ROUND(SUM(" + ValorDaLinha() + "), 2) VALOR_TOTAL",
    };
    sql << SqlLinhasComConjuntos(d, "        ", Quarteio::Com, marca);
    sql << "         GROUP BY " + kGruposPorPrazo + ") B";
    sql << SqlDescricoes();
    return sql;
}

QStringList SqlAbatePorPrazo(const tdb::Dialect& d, const QString& filtroPeriodo)
{
    return SqlConjuntosAbate(d, {filtroPeriodo, QString()}, Quarteio::Com) + SqlGruposAbate(d);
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

// The columns of the slaughter table (Q_Abate) and of the values per term
// (Q_ValorPorPrazo), in their order.
const QStringList kColunasAbate = {
    "ID_GRUPO_ESPECIE", "SEXO", "DESCRICAO_GRUPO_ESPECIE", "ID_GENERO", "DESCRICAO_GENERO", "CABECAS", "PESO_VIVO",
    "PESO_MORTO", "QUEBRA_RENDIMENTO", "VALOR_TOTAL", "PESO_QUEBRA_FRIO", "PESO_CABECA", "ARROBA_CABECA", "VALOR_CABECA",
    "VALOR_ARROBA", "VALOR_PESO", "PERCENTUAL_QUEBRA_FRIO", "TIPO_SEXO", "TOTAL_CABECAS_SEXO",
};
const QStringList kColunasValorPorPrazo = {
    "PRAZO_MEDIO", "VALOR_ABATE", "VALOR_COMPRA", "VALOR_RESUMO", "VALOR_TOTAL_ABATE", "VALOR_TOTAL_COMPRA",
    "VALOR_TOTAL_RESUMO",
};

// The slaughter table: the table's lines summed per species group, sex and
// kind, with the averages and the heads per sex.
QStringList SqlAbate(const tdb::Dialect& d)
{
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
    sql << Recuado(SqlGruposAbate(d, QStringLiteral("L.NA_TABELA")), "                        ");
    sql << "                       ) G1) G2"
        << "         GROUP BY G2.ID_GRUPO_ESPECIE, G2.SEXO, G2.DESCRICAO_GRUPO_ESPECIE, G2.ID_GENERO, G2.DESCRICAO_GENERO) R";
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

// Slaughter by the order's slaughter date (the split's lines, valued over
// the split's lines of each settlement, without the quartered weight, which
// the split does not show) and purchases by reception date, neither
// extending the last day, summed per term.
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
        "          FROM (SELECT O.PRAZO_MEDIO, ROUND(SUM(" + ValorDaLinha("AC.SOMA_BRUTO_DIVISAO") + "), 2) VALOR_TOTAL",
    };
    sql << SqlLinhasComConjuntos(d, "                ", Quarteio::Sem, QStringLiteral("L.NA_DIVISAO"));
    sql << "                 GROUP BY " + kGruposPorPrazo + ") AB"
        << "        UNION ALL"
        << "        SELECT NVL(RM.PRAZO_MEDIO, 0) PRAZO_MEDIO,"
        << "               0 VALOR_TOTAL_ABATE,"
        << "               (RM.VALOR_UNITARIO * RM.PESO_NOTA) VALOR_TOTAL_COMPRA"
        << "          FROM TALVO_PEC.V_RELACAO_MATERIAPRIMA RM";
    sql << Onde(CondicoesComprasPorPrazo(), QStringLiteral("        "));
    sql.last() += QStringLiteral(") TMP");
    sql << " GROUP BY TMP.PRAZO_MEDIO";
    return sql;
}

// " A.X, NULL Y, ..." for the columns of one part of a two-part result.
QString ColunasDaParte(const QString& alias, const QStringList& daParte, const QStringList& todas)
{
    QStringList out;
    for (const QString& c : todas)
        out << (daParte.contains(c) ? alias + QLatin1Char('.') + c : QStringLiteral("NULL ") + c);
    return out.join(QStringLiteral(", "));
}

// The slaughter table and the values per term in one statement: the two
// read nearly the same lines and build the same sets from them, once here.
// PARTE 'A' rows carry the table's columns, 'P' rows the values per term;
// each part in its own order (the table by sex, missing last, group and
// kind; the terms highest first).
QStringList SqlAbateEValores(const tdb::Dialect& d)
{
    const QStringList todas = kColunasAbate + kColunasValorPorPrazo;
    QStringList sql = SqlConjuntosAbate(d, {PeriodoAbate(d), PeriodoAbatePorPrazo()}, Quarteio::Com);
    sql << "SELECT 'A' PARTE, " + ColunasDaParte(QStringLiteral("A"), kColunasAbate, todas) << "  FROM (";
    sql << Recuado(SqlAbate(d), "        ");
    sql << "       ) A" << "UNION ALL";
    sql << "SELECT 'P' PARTE, " + ColunasDaParte(QStringLiteral("P"), kColunasValorPorPrazo, todas) << "  FROM (";
    sql << Recuado(SqlValorPorPrazo(d), "        ");
    sql << "       ) P"
        // Oracle lists a missing sex last; say so for the backends that would not.
        << " ORDER BY PARTE, SEXO NULLS LAST, ID_GRUPO_ESPECIE, DESCRICAO_GRUPO_ESPECIE, ID_GENERO, DESCRICAO_GENERO,"
        << "          PRAZO_MEDIO DESC";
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

// One part of the two-part read, with that part's columns as read.
void Separar(const tdb::Query& lido, const QString& parte, const QStringList& colunas, tdb::DataSet& destino)
{
    const int colunaParte = lido.fieldIndex(QStringLiteral("PARTE"));
    std::vector<int> origem;
    std::vector<tdb::FieldDef> campos;
    for (const QString& c : colunas) {
        origem.push_back(lido.fieldIndex(c));
        campos.push_back(lido.fieldDef(origem.back()));
    }
    std::vector<std::vector<QVariant>> linhas;
    for (int r = 0; r < lido.rowCount(); ++r) {
        if (lido.value(r, colunaParte).toString() != parte)
            continue;
        std::vector<QVariant> linha;
        linha.reserve(origem.size());
        for (int c : origem)
            linha.push_back(lido.value(r, c));
        linhas.push_back(std::move(linha));
    }
    destino.close();
    destino.setFields(campos);
    destino.setRows(std::move(linhas));
    destino.open();
}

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
    Q_AbateEValores.setObjectName("Q_AbateEValores");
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
    GerarResumoPorPrazo(Q_PrazoPagamento);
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
    Q_Abate.close();  // a failed read leaves neither part of an earlier run
    Q_ValorPorPrazo.close();
    Reabrir(Q_AbateEValores, SqlAbateEValores(d), filtros);
    Separar(Q_AbateEValores, QStringLiteral("A"), kColunasAbate, Q_Abate);
    Separar(Q_AbateEValores, QStringLiteral("P"), kColunasValorPorPrazo, Q_ValorPorPrazo);
    Q_AbateEValores.close();
    Reabrir(Q_Compras, SqlCompras(d), filtros);
}

void DadosSintetico::GerarResumoPorPrazo(tdb::DataSet& Q_PrazoPagamento)
{
    Q_ResumoPorPrazoPagamento.close();
    TotaisPorPrazo totais;
    const std::vector<ValorPorPrazo> prazos = LerValoresPorPrazo(totais);
    m_faixasResumo = LerFaixasPrazo(Q_PrazoPagamento);
    PreencherResumo(::GerarResumoPorPrazo(prazos, m_faixasResumo, totais));
}

std::vector<ValorPorPrazo> DadosSintetico::LerValoresPorPrazo(TotaisPorPrazo& totais)
{
    tdb::DataSet& q = Q_ValorPorPrazo;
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
