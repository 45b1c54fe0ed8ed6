/*
 * Hooks a row callback into the given queries on construction and clears it on destruction, so the
 * queries must outlive the object.
 */
#include "reporting/LeituraAcompanhada.h"

#include "platform/db/Query.h"
#include "platform/report/ReportProgress.h"

LeituraAcompanhada::LeituraAcompanhada(std::initializer_list<tdb::Query*> consultas, trep::ReportProgress* andamento)
{
    if (!andamento)
        return;
    m_consultas.assign(consultas.begin(), consultas.end());
    for (tdb::Query* q : m_consultas) {
        q->setRowProgress([andamento](int linhas) {
            // Reported first, so the count stands even when the check throws.
            andamento->rowsRead(linhas);
            andamento->checkCancelled();
        });
    }
}

LeituraAcompanhada::~LeituraAcompanhada()
{
    for (tdb::Query* q : m_consultas)
        q->setRowProgress(nullptr);
}
