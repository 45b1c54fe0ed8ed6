/*
 * Writes each payable passed to add() as one row under the next running number, deriving the two
 * payment columns from its due date.
 */
#include "plantdb/DemoPayables.h"

namespace plantdb {

DemoPayables::DemoPayables(QSqlDatabase& db, QDate today)
    : m_insert(db, QStringLiteral("talvo_fin.TITULO_PAGAR"),
               {"SEQUENCIAL_TITULO_PAGAR", "CODIGO_EMPRESA", "CODIGO_FORNECEDOR", "NUMERO_DOCUMENTO", "PARCELA", "ORIGEM",
                "SEQUENCIAL_NOTA_ENTRADA", "DATA_EMISSAO", "DATA_VENCIMENTO_ORIGINAL", "DATA_VENCIMENTO", "VALOR",
                "DATA_PAGAMENTO", "VALOR_PAGO"}),
      m_today(today)
{
}

int DemoPayables::add(const Payable& p)
{
    const int id = m_next++;
    // The comparison is strict: a payable due today stays open with both payment columns null,
    // while one due yesterday gets its due date and full value.
    const bool paid = p.due < m_today;
    m_insert.row({id, p.company, p.supplier, p.document, p.instalment, p.origin, p.invoice, DemoInsert::date(p.issued),
                  DemoInsert::date(p.dueAsAgreed), DemoInsert::date(p.due), p.value,
                  paid ? DemoInsert::date(p.due) : DemoInsert::null(), paid ? QVariant(p.value) : DemoInsert::null()});
    return id;
}

} // namespace plantdb
