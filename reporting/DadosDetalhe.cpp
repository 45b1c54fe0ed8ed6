/*
 * Turns one link of the summary into the rows behind its figure: slaughter lots, purchase invoice
 * items, or both for a payment-term link. Executar fills the one-row header, then runs the two
 * readers, which choose rows through the same Selecao predicates and draw their conditions from
 * the same OrigemResumo. Amounts are rounded to whole cents at the level of the figure and then
 * shared out over the printed rows, so rows are not rounded one by one. Percentages are taken from
 * those cents against the totals each reader keeps. The results go into in-memory queries whose
 * column order the constructor fixes.
 */
#include "reporting/DadosDetalhe.h"

#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "reporting/Centavos.h"
#include "reporting/DadosSintetico.h"
#include "reporting/LeituraAcompanhada.h"
#include "reporting/ResumoPorPrazo.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace {

using Tipo = VinculoAnalitico::Tipo;

// The summed columns of a group of slaughter lines; every other column of a
// group names it.
const QSet<QString>& MedidasAbate()
{
    // LerAbate treats every column of the grouping statement that is not in this set as part of
    // the group's key. A new summed column must be added here, or its sum would enter the key and
    // no single line would match its group. Names are in upper case because the lookup converts to
    // upper case first.
    static const QSet<QString> medidas{"CABECAS",       "PESO_CABECA", "CABECAS_VIVO", "PESO_VIVO",     "CABECAS_MORTO",
                                       "PESO_MORTO",    "PESO_BRUTO",  "PESO_QUARTEIO", "VALOR_TOTAL"};
    return medidas;
}

QStringList Recuado(const QStringList& linhas, const QString& margem)
{
    QStringList out;
    for (const QString& l : linhas)
        out << margem + l;
    return out;
}

// Finds the column by name on each call, so the callers do not depend on the order of the SELECT
// list.
QVariant Valor(const tdb::Query& q, int linha, const char* coluna)
{
    return q.value(linha, q.fieldIndex(QString::fromLatin1(coluna)));
}

// Which rows of a kind the link's figure holds.
struct Selecao {
    // Left empty when the link's kind has no rows of that sort; the readers test for this and then
    // open an empty result.
    std::function<bool(const tdb::Query&, int)> abate;    // a group of slaughter lines
    std::function<bool(const tdb::Query&, int)> compras;  // an invoice item
};

// A species link fills only abate, a product link only compras, and a term link both. The lambdas
// copy the link, so the selection does not depend on the lifetime of the argument.
Selecao SelecaoDe(const VinculoAnalitico& v)
{
    Selecao s;
    switch (v.tipo) {
    case Tipo::Especie:
        s.abate = [v](const tdb::Query& q, int l) {
            // A null sex compares as "*", so a link whose Sexo is "*" picks the groups without
            // one.
            const QVariant sexo = Valor(q, l, "SEXO");
            return Valor(q, l, "ID_GRUPO_ESPECIE").toDouble() == v.IdGrupoEspecie
                && Valor(q, l, "ID_GENERO").toDouble() == v.IdGenero
                && (sexo.isNull() ? QStringLiteral("*") : sexo.toString()) == v.Sexo;
        };
        break;
    case Tipo::Produto:
        s.compras = [v](const tdb::Query& q, int l) {
            return Valor(q, l, "CODIGO_PRODUTO").toString() == v.CodigoProduto;
        };
        break;
    case Tipo::Prazo: {
        // Where the split put the term, asked once per term.
        auto ordens = std::make_shared<QHash<double, int>>();
        // This lambda is copied into both members of the selection; the shared pointer lets the
        // copies use one cache instead of one each.
        auto naFaixa = [v, ordens](const tdb::Query& q, int l) {
            const QVariant prazo = Valor(q, l, "PRAZO_MEDIO");
            // A missing term counts as 0 days and so falls wherever a term of 0 falls.
            const double dias = prazo.isNull() ? 0.0 : prazo.toDouble();
            auto achada = ordens->constFind(dias);
            if (achada == ordens->constEnd())
                achada = ordens->insert(dias, OrdemDoPrazo(v.Faixas, dias));
            return achada.value() == v.OrdemFaixa;
        };
        s.abate = naFaixa;
        s.compras = naFaixa;
        break;
    }
    }
    return s;
}

// A term link must read from the source of the split by term and the others from the tables, since
// the two may hold different rows. Both readers ask here, which keeps slaughter and purchases on
// the same basis.
OrigemResumo OrigemDe(const VinculoAnalitico& v, const tdb::Dialect& d)
{
    return v.tipo == Tipo::Prazo ? OrigemDivisaoPorPrazo() : OrigemTabelas(d);
}

// The order matters: the parameters are for the statement just set, and opening runs it with them.
void Abrir(tdb::Query& q, const QStringList& sql, const FiltrosRelatorio& filtros)
{
    q.setSql(sql);
    DefinirParametrosSintetico(q, filtros);
    q.open();
}

// What names a group of slaughter lines: its values of the group's key
// columns, as text.
QString ChaveGrupo(const tdb::Query& q, int linha, const QList<int>& colunas)
{
    // Null gets a mark of its own so that it differs from an empty text. The separator keeps
    // neighbouring values apart: "1","23" and "12","3" would otherwise both read "123". Keys from
    // two queries match only if their columns are given in the same order.
    QStringList partes;
    for (int c : colunas) {
        const QVariant v = q.value(linha, c);
        partes << (v.isNull() ? QStringLiteral("\x01") : v.toString());
    }
    return partes.join(QChar(0x1f));
}

tdb::FieldDef Campo(const char* nome, tdb::FieldType tipo = tdb::FieldType::Float)
{
    return tdb::FieldDef{QString::fromLatin1(nome), tipo, QString(), 0};
}

// Works on cents: 2500 of 10000 gives 25.0. A zero total gives 0 instead of a division by zero.
double Percentual(qint64 parte, qint64 total)
{
    return total == 0 ? 0.0 : double(parte) * 100.0 / double(total);
}

// One lot of one settlement, as the drilled page prints it.
struct LinhaLote {
    QVariant empresa, data, dataAbate, numeroOrdem, numeroLote, acerto, fornecedor, prazo;
    double cabecas = 0, pesoVivo = 0, pesoMorto = 0;
    // Sum of the shares from every selected group the lot has lines in: 1050 cents from one and
    // 300 from another make 1350, printed as 13.50.
    qint64 centavos = 0;
};

} // namespace

// The field lists set the column positions. LerAbate and LerCompras build their rows by position,
// so a field added, removed or moved here needs the same change in their row lists.
DadosDetalhe::DadosDetalhe()
{
    Q_DetalheAbate.setObjectName(QStringLiteral("Q_DetalheAbate"));
    Q_DetalheCompras.setObjectName(QStringLiteral("Q_DetalheCompras"));
    Q_Cabecalho.setObjectName(QStringLiteral("Q_Cabecalho"));
    Q_Cabecalho.setFields({Campo("P_EMPRESA", tdb::FieldType::String), Campo("P_PERIODO", tdb::FieldType::String),
                           Campo("P_LINHA", tdb::FieldType::String)});
    Q_DetalheAbate.setFields({Campo("CODIGO_EMPRESA"), Campo("DATA", tdb::FieldType::DateTime),
                              Campo("DATA_ABATE", tdb::FieldType::DateTime), Campo("NUMERO_ORDEM"),
                              Campo("NUMERO_LOTE"), Campo("ID_ACERTO"), Campo("FORNECEDOR", tdb::FieldType::String),
                              Campo("PRAZO_MEDIO"), Campo("CABECAS"), Campo("PESO_VIVO"), Campo("PESO_MORTO"),
                              Campo("VALOR"), Campo("PERCENTUAL")});
    Q_DetalheCompras.setFields({Campo("CODIGO_EMPRESA"), Campo("DATA_RECEPCAO", tdb::FieldType::DateTime),
                                Campo("NUMERO_NOTA_ENTRADA"), Campo("FORNECEDOR", tdb::FieldType::String),
                                Campo("CODIGO_PRODUTO", tdb::FieldType::String),
                                Campo("DESCRICAO_PRODUTO", tdb::FieldType::String), Campo("PRAZO_MEDIO"),
                                Campo("QTDE_NOTA"), Campo("PESO_NOTA"), Campo("VALOR"), Campo("PERCENTUAL")});
}

QString DadosDetalhe::Descricao(const VinculoAnalitico& v)
{
    switch (v.tipo) {
    case Tipo::Especie:
        return v.TipoSexo.isEmpty() ? v.DescricaoGenero : v.DescricaoGenero + QStringLiteral(" (") + v.TipoSexo + ')';
    case Tipo::Produto:
        return v.CodigoProduto + QStringLiteral(" - ") + v.DescricaoProduto;
    case Tipo::Prazo:
        if (v.ForaDasFaixas)
            return v.DescricaoFaixa;
        // The three texts are filled in by one call, so a percent sign inside the description is
        // not taken for a placeholder. Limits print without decimals: 31 and 60 give "(31 a 60
        // dias)".
        return QStringLiteral("%1 (%2 a %3 dias)")
            .arg(v.DescricaoFaixa, QString::number(v.PrazoInicial, 'f', 0), QString::number(v.PrazoFinal, 'f', 0));
    }
    return QString();
}

void DadosDetalhe::Executar(const FiltrosRelatorio& resumo, const VinculoAnalitico& vinculo, const QString& empresa,
                            trep::ReportProgress* andamento)
{
    // Indexed by the numeric value of the link's kind, so the entries must stay in the order of
    // the Tipo values.
    static const QString tipos[] = {QStringLiteral("Abate: "), QStringLiteral("Compras: "), QStringLiteral("Prazo: ")};
    Q_Cabecalho.close();
    Q_Cabecalho.setRows({{empresa, DadosSintetico::TextoPeriodo(resumo.DataInicial, resumo.DataFinal),
                          tipos[int(vinculo.tipo)] + Descricao(vinculo)}});
    Q_Cabecalho.open();
    // Both readers run for every kind of link; the one not concerned still empties its query, so
    // no rows of an earlier link remain.
    LerAbate(resumo, vinculo, andamento);
    LerCompras(resumo, vinculo, andamento);
}

// The groups the summary rounds, read from its own grouping statement, and
// the single lines of those groups; each group's cents go to its lots.
void DadosDetalhe::LerAbate(const FiltrosRelatorio& resumo, const VinculoAnalitico& vinculo,
                            trep::ReportProgress* andamento)
{
    Q_DetalheAbate.close();
    Q_DetalheAbate.setRows({});
    m_centavosAbate = 0;
    const Selecao selecao = SelecaoDe(vinculo);
    if (!selecao.abate) {
        Q_DetalheAbate.open();
        return;
    }
    // Declared before leitura, which receives their addresses, so that it is destroyed before
    // them.
    tdb::Query grupos;
    tdb::Query linhas;
    LeituraAcompanhada leitura({&grupos, &linhas}, andamento);
    const tdb::Dialect& d = grupos.database().dialect();
    const QString periodo = OrigemDe(vinculo, d).PeriodoAbate;
    Abrir(grupos, QStringList{"SELECT G.* FROM ("} + Recuado(SqlAbateAgrupadoSintetico(d, periodo), "  ") + QStringList{") G"},
          resumo);

    // The key columns are worked out from the result itself, not listed, so a key added to the
    // grouping is picked up here. The statement of single lines must then offer a column of the
    // same name.
    QList<int> chaveGrupos;
    for (int c = 0; c < grupos.fieldCount(); ++c)
        if (!MedidasAbate().contains(grupos.fieldDef(c).name.toUpper()))
            chaveGrupos << c;
    QHash<QString, qint64> centavosGrupo;  // the selected groups
    for (int l = 0; l < grupos.rowCount(); ++l)
        if (selecao.abate(grupos, l))
            centavosGrupo.insert(ChaveGrupo(grupos, l, chaveGrupos), Centavos(Valor(grupos, l, "VALOR_TOTAL").toDouble()));

    // Lot and purchase order are inner joins, so a line lacking either drops out, while a line
    // without a supplier record stays with an empty name.
    QStringList sql{"SELECT L.*, LT.NUMERO_LOTE, OC.NUMERO_ORDEM, F.RAZAO_SOCIAL NOME_FORNECEDOR", "  FROM ("};
    sql << Recuado(SqlLinhasAbateSintetico(d, periodo), "        ");
    sql << "       ) L"
        << "  JOIN TALVO_PEC.LOTE_ABATE LT ON LT.ID_LOTE_ABATE = L.ID_LOTE_ABATE"
        << "  JOIN TALVO_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
        << "  LEFT JOIN TALVO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = OC.CODIGO_PECUARISTA"
        // The lines are summed below in the order they come; floating sums
        // depend on it, and a plan may hand a settlement's lines in any order.
        // Lines equal in every key and summed value may come in either.
        << " ORDER BY L.ID_ACERTO, L.ID_LOTE_ABATE, L.CABECAS, L.PESO_VIVO, L.PESO_MORTO, L.VALOR_TOTAL";
    Abrir(linhas, sql, resumo);
    // The same key columns at their positions in the line query, kept in the order of chaveGrupos
    // so that both queries yield equal key texts.
    QList<int> chaveLinhas;
    for (int c : chaveGrupos)
        chaveLinhas << linhas.fieldIndex(grupos.fieldDef(c).name);

    // Per group, per lot and settlement: the lines' sums.
    using ChaveLote = std::pair<qlonglong, qlonglong>;  // lot, settlement
    // A map keeps its elements in place as it grows, which the pointers collected in ordem rely
    // on. Its order by lot, then settlement, also decides ties in the sort.
    std::map<ChaveLote, LinhaLote> lotes;
    QHash<QString, std::map<ChaveLote, double>> valorPorGrupo;
    for (int l = 0; l < linhas.rowCount(); ++l) {
        const QString grupo = ChaveGrupo(linhas, l, chaveLinhas);
        // Lines of groups outside the link's figure are skipped before they can create a lot.
        if (!centavosGrupo.contains(grupo))
            continue;
        const ChaveLote chave{Valor(linhas, l, "ID_LOTE_ABATE").toLongLong(), Valor(linhas, l, "ID_ACERTO").toLongLong()};
        LinhaLote& lote = lotes[chave];
        // The first line of a lot and settlement supplies the descriptive columns; later ones only
        // add to the sums.
        if (lote.acerto.isNull()) {
            lote.empresa = Valor(linhas, l, "CODIGO_EMPRESA");
            lote.data = Valor(linhas, l, "DATA");
            lote.dataAbate = Valor(linhas, l, "DATA_ABATE");
            lote.numeroOrdem = Valor(linhas, l, "NUMERO_ORDEM");
            lote.numeroLote = Valor(linhas, l, "NUMERO_LOTE");
            lote.acerto = Valor(linhas, l, "ID_ACERTO");
            lote.fornecedor = Valor(linhas, l, "NOME_FORNECEDOR");
            lote.prazo = Valor(linhas, l, "PRAZO_MEDIO");
        }
        lote.cabecas += Valor(linhas, l, "CABECAS").toDouble();
        lote.pesoVivo += Valor(linhas, l, "PESO_VIVO").toDouble();
        lote.pesoMorto += Valor(linhas, l, "PESO_MORTO").toDouble();
        valorPorGrupo[grupo][chave] += Valor(linhas, l, "VALOR_TOTAL").toDouble();
    }
    for (auto g = valorPorGrupo.cbegin(); g != valorPorGrupo.cend(); ++g) {
        std::vector<double> valores;
        for (const auto& [chave, valor] : g.value())
            valores.push_back(valor);
        const std::vector<qint64> partes = RepartirCentavos(centavosGrupo.value(g.key()), valores);
        // The parts come back in the order of valores, which was filled from this same map, so a
        // second pass in the same order pairs each part with its lot.
        size_t i = 0;
        for (const auto& [chave, valor] : g.value())
            lotes[chave].centavos += partes[i++];
    }
    // A group with no line left (cannot happen while both read one snapshot)
    // still counts, so the total stays the summary's.
    for (qint64 c : centavosGrupo)
        m_centavosAbate += c;

    std::vector<const LinhaLote*> ordem;
    for (const auto& [chave, lote] : lotes)
        ordem.push_back(&lote);
    // By date, order number and lot number. The numbers compare as integers, so 9 comes before 10.
    std::stable_sort(ordem.begin(), ordem.end(), [](const LinhaLote* a, const LinhaLote* b) {
        return std::make_tuple(a->data.toDateTime(), a->numeroOrdem.toLongLong(), a->numeroLote.toLongLong())
            < std::make_tuple(b->data.toDateTime(), b->numeroOrdem.toLongLong(), b->numeroLote.toLongLong());
    });
    std::vector<std::vector<QVariant>> rows;
    for (const LinhaLote* l : ordem)
        rows.push_back({l->empresa, l->data, l->dataAbate, l->numeroOrdem, l->numeroLote, l->acerto, l->fornecedor,
                        l->prazo, l->cabecas, l->pesoVivo, l->pesoMorto, double(l->centavos) / 100.0,
                        Percentual(l->centavos, m_centavosAbate)});
    Q_DetalheAbate.setRows(std::move(rows));
    Q_DetalheAbate.open();
}

// The invoice items under the summary's own conditions.
void DadosDetalhe::LerCompras(const FiltrosRelatorio& resumo, const VinculoAnalitico& vinculo,
                              trep::ReportProgress* andamento)
{
    Q_DetalheCompras.close();
    Q_DetalheCompras.setRows({});
    m_centavosCompras = 0;
    const Selecao selecao = SelecaoDe(vinculo);
    if (!selecao.compras) {
        Q_DetalheCompras.open();
        return;
    }
    tdb::Query itens;
    LeituraAcompanhada leitura({&itens}, andamento);
    const tdb::Dialect& d = itens.database().dialect();
    QStringList sql{
        "SELECT RM.CODIGO_EMPRESA, RM.DATA_RECEPCAO, RM.NUMERO_NOTA_ENTRADA, F.RAZAO_SOCIAL NOME_FORNECEDOR,",
        "       RM.CODIGO_PRODUTO, RM.DESCRICAO_PRODUTO, RM.PRAZO_MEDIO, RM.QTDE_NOTA, RM.PESO_NOTA,",
        // Priced as the summary prices it, in the database.
        "       RM.VALOR_UNITARIO * RM.PESO_NOTA VALOR_NOTA",
        "  FROM TALVO_PEC.V_RELACAO_MATERIAPRIMA RM",
        "  LEFT JOIN TALVO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = RM.CODIGO_FORNECEDOR",
    };
    // The first condition opens the WHERE and the rest join with AND; an empty list leaves the
    // statement without a WHERE.
    const QStringList condicoes = OrigemDe(vinculo, d).CondicoesCompras;
    for (int i = 0; i < condicoes.size(); ++i)
        sql << (i == 0 ? QStringLiteral(" WHERE ") : QStringLiteral("   AND ")) + condicoes.at(i);
    // The rows are not sorted again, so this is the printed order as well as the order of summing.
    sql << " ORDER BY RM.DATA_RECEPCAO, RM.NUMERO_NOTA_ENTRADA, RM.SEQUENCIAL_NOTA_ENTRADA, RM.SEQUENCIAL_RECEPCAO";
    Abrir(itens, sql, resumo);

    // Runs parallel to valores: entry i holds the row number of the item whose value is
    // valores[i], and later of partes[i].
    std::vector<int> escolhidos;
    std::vector<double> valores;
    long double soma = 0;
    for (int l = 0; l < itens.rowCount(); ++l) {
        if (!selecao.compras(itens, l))
            continue;
        escolhidos.push_back(l);
        // A null price or weight makes the product null, which counts as 0; the item is still
        // listed.
        valores.push_back(Valor(itens, l, "VALOR_NOTA").toDouble());
        soma += valores.back();
    }
    // Unlike the slaughter side, which rounds group by group, the chosen items are summed
    // unrounded and rounded once, and that total is what gets shared out.
    m_centavosCompras = Centavos(double(soma));
    const std::vector<qint64> partes = RepartirCentavos(m_centavosCompras, valores);
    std::vector<std::vector<QVariant>> rows;
    for (size_t i = 0; i < escolhidos.size(); ++i) {
        const int l = escolhidos[i];
        rows.push_back({Valor(itens, l, "CODIGO_EMPRESA"), Valor(itens, l, "DATA_RECEPCAO"),
                        Valor(itens, l, "NUMERO_NOTA_ENTRADA"), Valor(itens, l, "NOME_FORNECEDOR"),
                        Valor(itens, l, "CODIGO_PRODUTO"), Valor(itens, l, "DESCRICAO_PRODUTO"),
                        Valor(itens, l, "PRAZO_MEDIO"), Valor(itens, l, "QTDE_NOTA"), Valor(itens, l, "PESO_NOTA"),
                        double(partes[i]) / 100.0, Percentual(partes[i], m_centavosCompras)});
    }
    Q_DetalheCompras.setRows(std::move(rows));
    Q_DetalheCompras.open();
}
