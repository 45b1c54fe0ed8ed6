/*
 * Lays out prepared report data and writes it as a PDF. Each public function builds the layout for
 * its data and passes its report to GravarPdf, which sets the target before print() and turns an
 * exception into false with the text in erro.
 */
#include "BatchPdf.h"

#include "platform/app/Error.h"
#include "reporting/RB_Analitico.h"
#include "reporting/RB_Relatorio.h"

namespace {

bool GravarPdf(trep::Report& report, const QString& arquivo, QString& erro, trep::ReportProgress* progresso)
{
    try {
        report.setProgress(progresso);
        report.setDeviceType(trep::Report::DeviceType::PDFFile);
        report.setOutputFileName(arquivo);
        report.setPdfAsLaidOut(true);  // nothing shows the pages afterwards
        report.print();
        return true;
    } catch (const std::exception& e) {
        erro = tapp::messageOf(e);
        return false;
    }
}

} // namespace

bool GravarPdfSintetico(DadosSintetico& dados, const DadosGraficos* graficos, const QString& arquivo, QString& erro,
                        trep::ReportProgress* progresso)
{
    RB_Relatorio relatorio(dados);
    // graficos is null when the run did not ask for the page of charts.
    relatorio.DefinirGraficos(graficos);
    return GravarPdf(relatorio.report(), arquivo, erro, progresso);
}

bool GravarPdfAnalitico(DadosAnalitico& dados, const CabecalhoAnalitico& cabecalho, const QString& arquivo,
                        QString& erro, trep::ReportProgress* progresso)
{
    RB_Analitico relatorio(dados, cabecalho);
    return GravarPdf(relatorio.report(), arquivo, erro, progresso);
}
