/*
 * Leads from a row of the summary's slaughter, purchase or bracket table to the analytical lines
 * behind it. A row becomes a link, a VinculoAnalitico inside a QVariant, and a null QVariant marks
 * a row without one. The same link then yields both the filters and the page header of the detail,
 * and these two must agree on what is restricted. The texts offered to the user come in three
 * languages.
 */
#include "reporting/DetalheResumo.h"

#include "platform/db/DataSet.h"

#include <algorithm>

namespace {

const QString kTodos = QStringLiteral("<Todos>");
const QString kTodas = QStringLiteral("<Todas>");
// A species without sex, as the analytical query compares it.
const QString kSemSexo = QStringLiteral("*");

// A missing column or a row out of range gives a null QVariant, which later reads as 0 or empty
// text.
QVariant Campo(const tdb::DataSet& dados, int linha, const char* coluna)
{
    const int c = dados.fieldIndex(QString::fromLatin1(coluna));
    return c < 0 || linha < 0 || linha >= dados.rowCount() ? QVariant() : dados.value(linha, c);
}

// "1.234" or "12": the whole days of a bound.
QString Dias(double dias)
{
    return QString::number(dias, 'f', 0);
}

} // namespace

bool VinculoAnalitico::operator==(const VinculoAnalitico& o) const
{
    // The four-iterator std::equal also compares lengths, so a list that is only the beginning of
    // the other one is not equal to it.
    const auto mesmasFaixas = [](const std::vector<FaixaPrazo>& a, const std::vector<FaixaPrazo>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FaixaPrazo& x, const FaixaPrazo& y) {
            return x.Descricao == y.Descricao && x.ValorInicial == y.ValorInicial && x.ValorFinal == y.ValorFinal;
        });
    };
    return tipo == o.tipo && Sexo == o.Sexo && IdGrupoEspecie == o.IdGrupoEspecie && IdGenero == o.IdGenero
        && TipoSexo == o.TipoSexo && DescricaoGenero == o.DescricaoGenero && CodigoProduto == o.CodigoProduto
        && DescricaoProduto == o.DescricaoProduto && DescricaoFaixa == o.DescricaoFaixa
        && PrazoInicial == o.PrazoInicial && PrazoFinal == o.PrazoFinal && OrdemFaixa == o.OrdemFaixa
        && ForaDasFaixas == o.ForaDasFaixas && mesmasFaixas(Faixas, o.Faixas);
}

// Runs the real split on a single made-up term, so a term lands in the row where the summary
// itself would count it. The result is that row's ORDEM, or 0 when no row took the value.
int OrdemDoPrazo(const std::vector<FaixaPrazo>& faixas, double prazoMedio)
{
    // One term worth 1 in every column: the row that shows it is its row.
    const ValorPorPrazo prazo{prazoMedio, 1, 1, 2};
    for (const LinhaResumoPorPrazo& l : GerarResumoPorPrazo({prazo}, faixas, TotaisPorPrazo{1, 1, 2}))
        if (l.ValorAbate != 0)
            return l.Ordem;
    return 0;
}

// A link to the terms outside the brackets is still a valid link, but it has no single range to
// filter by; VinculoResumo sets no bounds on it.
bool TemAnalitico(const VinculoAnalitico& vinculo)
{
    return !vinculo.ForaDasFaixas;
}

QVariant VinculoAbate(const tdb::DataSet& Q_Abate, int linha)
{
    const QVariant genero = Campo(Q_Abate, linha, "ID_GENERO");
    // Also catches a row out of range, because Campo returns null for it.
    if (genero.isNull())
        return QVariant();
    const QVariant sexo = Campo(Q_Abate, linha, "SEXO");
    VinculoAnalitico v;
    v.tipo = VinculoAnalitico::Tipo::Especie;
    v.Sexo = sexo.isNull() ? kSemSexo : sexo.toString();
    v.IdGrupoEspecie = Campo(Q_Abate, linha, "ID_GRUPO_ESPECIE").toDouble();
    v.IdGenero = genero.toDouble();
    v.TipoSexo = Campo(Q_Abate, linha, "TIPO_SEXO").toString();
    v.DescricaoGenero = Campo(Q_Abate, linha, "DESCRICAO_GENERO").toString();
    return QVariant::fromValue(v);
}

QVariant VinculoCompras(const tdb::DataSet& Q_Compras, int linha)
{
    const QString codigo = Campo(Q_Compras, linha, "CODIGO_PRODUTO").toString();
    // The analytical product filter is a number written back as text: only a
    // code that survives that trip (no leading zeros, no letters) finds its
    // own lines.
    bool numero = false;
    const double valor = codigo.toDouble(&numero);
    // "123" reads as 123 and is written back the same, so it gets a link. "0123" comes back as
    // "123" and gets none. Empty text fails the conversion, and "0" is refused because
    // CabecalhoDetalhe uses it for all products.
    if (!numero || valor <= 0 || QString::number(valor, 'f', 0) != codigo)
        return QVariant();
    VinculoAnalitico v;
    v.tipo = VinculoAnalitico::Tipo::Produto;
    v.CodigoProduto = codigo;
    v.DescricaoProduto = Campo(Q_Compras, linha, "DESCRICAO_PRODUTO").toString();
    return QVariant::fromValue(v);
}

// `faixas` must be the brackets of the split that filled the dataset, in ORDEM order, since ORDEM
// is used as a position in it. With 3 brackets, ORDEM 1 to 3 are the brackets and 4 is the row
// outside them; 0, which a missing value also reads as, and 5 give no link.
QVariant VinculoResumo(const tdb::DataSet& Q_ResumoPorPrazoPagamento, int linha, const std::vector<FaixaPrazo>& faixas)
{
    const int ordem = Campo(Q_ResumoPorPrazoPagamento, linha, "ORDEM").toInt();
    const int brackets = static_cast<int>(faixas.size());
    if (ordem < 1 || ordem > brackets + 1)
        return QVariant();
    VinculoAnalitico v;
    v.tipo = VinculoAnalitico::Tipo::Prazo;
    v.DescricaoFaixa = Campo(Q_ResumoPorPrazoPagamento, linha, "DESCRICAO").toString();
    v.OrdemFaixa = ordem;
    v.Faixas = faixas;
    v.ForaDasFaixas = ordem == brackets + 1;
    if (!v.ForaDasFaixas) {
        // The split compares whole days, the bounds rounded half to even.
        const FaixaPrazo& faixa = faixas[static_cast<size_t>(ordem - 1)];
        // A bound of 30.5 becomes 30 and one of 31.5 becomes 32.
        v.PrazoInicial = ArredondarInteiroPar(faixa.ValorInicial);
        v.PrazoFinal = ArredondarInteiroPar(faixa.ValorFinal);
    }
    return QVariant::fromValue(v);
}

// Starts from fresh filters and takes over only the company and the period; the link supplies the
// rest. A term link leaves Tipo at its default, while a species link sets "A" and a product link
// "C".
FiltrosRelatorio FiltrosDetalhe(const FiltrosRelatorio& resumo, const VinculoAnalitico& vinculo)
{
    FiltrosRelatorio f;
    f.CodigoEmpresa = resumo.CodigoEmpresa;
    f.DataInicial = resumo.DataInicial;
    f.DataFinal = resumo.DataFinal;
    FiltroDetalhe& d = f.Detalhe;
    switch (vinculo.tipo) {
    case VinculoAnalitico::Tipo::Especie:
        d.Tipo = QStringLiteral("A");
        d.PorEspecie = true;
        d.Sexo = vinculo.Sexo;
        d.IdGrupoEspecie = vinculo.IdGrupoEspecie;
        d.IdGenero = vinculo.IdGenero;
        break;
    case VinculoAnalitico::Tipo::Produto:
        d.Tipo = QStringLiteral("C");
        f.CodigoProduto = vinculo.CodigoProduto;
        break;
    case VinculoAnalitico::Tipo::Prazo:
        d.PorPrazo = true;
        d.PrazoInicial = vinculo.PrazoInicial;
        d.PrazoFinal = vinculo.PrazoFinal;
        break;
    }
    return f;
}

// `textos` is a copy, so the caller's texts stay as they were. Every filter text is first reset to
// its "all" form, because FiltrosDetalhe drops those filters too, and then only the one the link
// restricts is filled in.
CabecalhoAnalitico CabecalhoDetalhe(TextosFiltroAnalitico textos, const VinculoAnalitico& vinculo)
{
    textos.Fornecedor = kTodos;
    textos.Especie = kTodas;
    textos.Municipio = kTodos;
    textos.UF = kTodos;
    textos.CodigoProduto = QStringLiteral("0");
    textos.Produto = kTodos;
    QString prazo;
    switch (vinculo.tipo) {
    case VinculoAnalitico::Tipo::Especie:
        textos.Especie = vinculo.TipoSexo.isEmpty()
            ? vinculo.DescricaoGenero
            : vinculo.DescricaoGenero + QStringLiteral(" (") + vinculo.TipoSexo + QLatin1Char(')');
        break;
    case VinculoAnalitico::Tipo::Produto:
        textos.CodigoProduto = vinculo.CodigoProduto;
        textos.Produto = vinculo.DescricaoProduto;
        break;
    case VinculoAnalitico::Tipo::Prazo:
        // The three-argument arg() replaces all markers in one pass, so a "%2" inside a bracket's
        // description is left alone.
        prazo = QStringLiteral("%1 (%2 a %3 dias)")
                    .arg(vinculo.DescricaoFaixa, Dias(vinculo.PrazoInicial), Dias(vinculo.PrazoFinal));
        break;
    }
    CabecalhoAnalitico c = ComporCabecalhoAnalitico(textos);
    // Set after the header is composed, and empty for species and product links.
    c.ppPrazo = prazo;
    return c;
}

QStringList TextosDetalharLinha()
{
    return {QStringLiteral("Ver as linhas deste valor"), QStringLiteral("Ver las líneas de este valor"),
            QStringLiteral("Show the lines behind this figure")};
}

QStringList TextosAbrirAnalitico()
{
    return {QStringLiteral("Abrir o Analítico"), QStringLiteral("Abrir el Analítico"),
            QStringLiteral("Open the Analytical report")};
}

QString TextoSemAnalitico(int idioma)
{
    const QStringList textos{
        QStringLiteral("Sem Analítico para esta linha: o Analítico filtra por uma faixa de prazo, e estas linhas estão "
                       "fora de todas as faixas."),
        QStringLiteral("Sin Analítico para esta línea: el Analítico filtra por un rango de plazo, y estas líneas están "
                       "fuera de todos los rangos."),
        QStringLiteral("No Analytical report for this line: it filters by one term bracket, and these lines lie "
                       "outside every bracket.")};
    // `idioma` counts from 1: 1 is Portuguese, 2 Spanish, 3 English. Anything else, such as 0 or
    // 4, falls back to Portuguese, so the order of the list must not change.
    return textos.value(idioma - 1, textos.first());
}
