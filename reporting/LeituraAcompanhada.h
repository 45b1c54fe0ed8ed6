#pragma once
#include <initializer_list>
#include <vector>

namespace tdb {
class Query;
}
namespace trep {
class ReportProgress;
}

// For its lifetime, the rows the given queries read go to a report run's
// progress, which may cancel the read (trep::ReportCancelled, the query then
// stays closed). Without a progress it does nothing.
class LeituraAcompanhada {
public:
    LeituraAcompanhada(std::initializer_list<tdb::Query*> consultas, trep::ReportProgress* andamento);
    ~LeituraAcompanhada();
    LeituraAcompanhada(const LeituraAcompanhada&) = delete;
    LeituraAcompanhada& operator=(const LeituraAcompanhada&) = delete;

private:
    std::vector<tdb::Query*> m_consultas;
};
