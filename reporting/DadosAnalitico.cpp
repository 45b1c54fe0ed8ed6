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

QStringList SqlSomas()
{
    QStringList linhas;
    for (const Medida& m : kMedidas) {
        const QString coluna = QString::fromLatin1(m.coluna);
        const QString prefixo = QString::fromLatin1(m.prefixo);
        linhas << "               SUM(U." + coluna + ") OVER (PARTITION BY U.SEXO) " + prefixo + "_TOTAL_SEXO,";
        linhas << "               SUM(U." + coluna + ") OVER () " + prefixo + "_TOTAL_GERAL,";
    }
    linhas.last().chop(1);  // no comma after the last column
    return linhas;
}

// Average prices from gross value, freight and commission of one scope
// ("SEXO" or "GERAL").
QStringList SqlMedias(const QString& escopo)
{
    const QString custo = QStringLiteral("(X.VALOR_COMPRA_BRUTO_TOTAL_%1 + X.VALOR_FRETE_TOTAL_%1 + X.COMISSAO_TOTAL_%1)").arg(escopo);
    const QString quantidade = "X.QUANTIDADE_TOTAL_" + escopo;
    const QString peso = "X.PESO_TOTAL_" + escopo;
    return {
        "       CASE WHEN " + quantidade + " = 0 THEN 0 ELSE ROUND(" + custo + " / " + quantidade + ", 2) END MEDIA_VALOR_CABECA_TOTAL_" + escopo + ",",
        "       CASE WHEN " + peso + " = 0 THEN 0 ELSE ROUND(" + custo + " * 15 / " + peso + ", 2) END MEDIA_VALOR_ARROBA_TOTAL_" + escopo + ",",
        "       CASE WHEN " + peso + " = 0 THEN 0 ELSE ROUND(" + custo + " / " + peso + ", 2) END MEDIA_VALOR_KG_TOTAL_" + escopo,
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
    return {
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
        "                  FROM TALVO_PEC.V_RELACAO_ABATE_ANALITICO T",
        "                 WHERE " + FiltroOpcional("T.CODIGO_PECUARISTA", ":CODIGO_FORNECEDOR"),
        "                   AND " + FiltroOpcional("T.CODIGO_EMPRESA", ":CODIGO_EMPRESA"),
        "                   AND " + FiltroOpcional("T.CODIGO_CIDADE", ":CIDADE"),
        "                   AND " + FiltroOpcional("T.ID_ESPECIE_GADO", ":ID_ESPECIE_GADO"),
        "                   AND " + FiltroOpcional("UPPER(T.UF)", "UPPER(:UF)", "'E'"),
        "                   AND T.DATA_ABATE BETWEEN :DATA_INICIAL AND :DATA_FINAL",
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
}

QStringList SqlMateriaPrima(const tdb::Dialect& d)
{
    return {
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
        "                  FROM TALVO_PEC.V_RELACAO_MATPRIMA_ANALITICO M,",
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
}

QStringList SqlAnalitico(const tdb::Dialect& d)
{
    QStringList sql = {"SELECT X.*,"};
    sql << SqlMedias("SEXO");
    sql.last() += ",";
    sql << SqlMedias("GERAL");
    sql << "  FROM (SELECT U.*,"
        << "               CASE WHEN U.TIPO = 'A' AND U.SEXO = 'F' THEN 'FÊMEAS ABATIDAS'"
        << "                    WHEN U.TIPO = 'A' AND U.SEXO = 'M' THEN 'MACHOS ABATIDOS'"
        << "                    ELSE 'COMPRAS' END QUEBRA,";
    sql << SqlSomas();
    sql << "          FROM (";
    sql << SqlAbate(d);
    sql << "                UNION ALL";
    sql << SqlMateriaPrima(d);
    sql << "               ) U) X"
        // Purchases have no sex and come last, as Oracle sorts a null.
        << " ORDER BY X.SEXO NULLS LAST, X.DATA, " + d.nameOrder("X.NOME_FORNECEDOR") + ", "
               + d.nameOrder("X.DESCRICAO_PRODUTO") + ", X.NOTA";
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

DadosAnalitico::DadosAnalitico()
{
    Q_Analitico.setObjectName(QStringLiteral("Q_Analitico"));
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
