#pragma once
#include <QString>

class DadosSintetico;
class DadosAnalitico;
struct CabecalhoAnalitico;

// Where the batch command hands its prepared data to the report layouts to
// get a PDF file. Until the layouts are linked in, PdfDisponivel() answers
// false and the command refuses --pdf before it touches the database.
bool PdfDisponivel();
bool GravarPdfSintetico(DadosSintetico& dados, const QString& arquivo, QString& erro);
bool GravarPdfAnalitico(DadosAnalitico& dados, const CabecalhoAnalitico& cabecalho, const QString& arquivo, QString& erro);
