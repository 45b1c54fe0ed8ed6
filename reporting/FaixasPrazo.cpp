/*
 * Keeps a copy of the bracket rows' bounds and tests a bracket about to be posted against it. The
 * list is filled from the dataset, the row's own entry is looked up in it, and that index goes to
 * the overlap test as the one to skip. Refilling the list makes an index found earlier stale.
 */
#include "reporting/FaixasPrazo.h"

#include "platform/db/DataSet.h"

namespace {

double numeroOuZero(const QVariant& valor)
{
    bool ok = false;
    const double numero = valor.toDouble(&ok);
    return ok ? numero : 0.0;
}

bool dentro(const TValoresFormaPgto& faixa, double dia)
{
    return faixa.ValorInicial <= dia && dia <= faixa.ValorFinal;
}

} // namespace

void ListaValores::Adicionar(const QString& linha, const TValoresFormaPgto& valores)
{
    m_entradas.push_back({linha, valores});
}

int ListaValores::IndexOf(const QString& linha) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_entradas[i].linha == linha)
            return i;
    }
    return -1;
}

void CarregarListaValores(ListaValores& lista, const tdb::DataSet& prazos)
{
    lista.Limpar();
    const int linha = prazos.fieldIndex(QStringLiteral("LINHA"));
    const int inicial = prazos.fieldIndex(QStringLiteral("VALOR_INICIAL"));
    const int final = prazos.fieldIndex(QStringLiteral("VALOR_FINAL"));
    for (int row = 0; row < prazos.rowCount(); ++row) {
        lista.Adicionar(tdb::displayText(prazos.value(row, linha)),
                        {numeroOuZero(prazos.value(row, inicial)), numeroOuZero(prazos.value(row, final))});
    }
}

int EntradaPropria(const ListaValores& lista, const QString& linha, int posicao, bool linhaNova)
{
    if (linhaNova)
        return -1;
    if (!linha.isEmpty())
        return lista.IndexOf(linha);
    // A position outside the list gives -1, and the overlap test then skips no entry.
    return posicao >= 0 && posicao < lista.Count() ? posicao : -1;
}

bool FaixaSobreposta(const ListaValores& lista, int entradaIgnorada, double inicio, double fim)
{
    for (int i = 0; i < lista.Count(); ++i) {
        if (i == entradaIgnorada)
            continue;
        // Bounds count as inside: against an entry of 0 to 30, a bracket starting at 30 overlaps
        // and one from 31 to 60 does not.
        if (dentro(lista.Valores(i), inicio) || dentro(lista.Valores(i), fim))
            return true;
    }
    return false;
}
