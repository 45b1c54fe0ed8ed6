#pragma once
#include <QString>

class DadosSintetico;
class DadosAnalitico;
struct CabecalhoAnalitico;
namespace trep {
class ReportProgress;
}

// Where the batch command hands its prepared data to the report layouts to
// get a PDF file; false with the reason in erro when the file cannot be written.
// The layout tells `progresso` (if any) of every page it starts.
bool GravarPdfSintetico(DadosSintetico& dados, const QString& arquivo, QString& erro,
                        trep::ReportProgress* progresso = nullptr);
bool GravarPdfAnalitico(DadosAnalitico& dados, const CabecalhoAnalitico& cabecalho, const QString& arquivo, QString& erro,
                        trep::ReportProgress* progresso = nullptr);
