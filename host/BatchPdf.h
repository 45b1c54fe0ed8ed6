#pragma once
#include <QString>

class DadosGraficos;
class DadosSintetico;
class DadosAnalitico;
struct CabecalhoAnalitico;

// Where the batch command hands its prepared data to the report layouts to
// get a PDF file; false with the reason in erro when the file cannot be written.
// `graficos`, when given, adds the page of charts over its months.
bool GravarPdfSintetico(DadosSintetico& dados, const DadosGraficos* graficos, const QString& arquivo, QString& erro);
bool GravarPdfAnalitico(DadosAnalitico& dados, const CabecalhoAnalitico& cabecalho, const QString& arquivo, QString& erro);
