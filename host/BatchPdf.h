#pragma once
#include <QString>

class DadosSintetico;
class DadosAnalitico;
struct CabecalhoAnalitico;

// Where the batch command hands its prepared data to the report layouts to
// get a PDF file; false with the reason in erro when the file cannot be written.
bool GravarPdfSintetico(DadosSintetico& dados, const QString& arquivo, QString& erro);
bool GravarPdfAnalitico(DadosAnalitico& dados, const CabecalhoAnalitico& cabecalho, const QString& arquivo, QString& erro);
