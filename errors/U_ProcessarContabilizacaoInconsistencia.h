#pragma once
#include "forms/C_Form5.h"
#include "platform/report/Report.h"

#include <memory>

class QFrame;
class QLabel;
class QTableView;
class TSpeedButton;

namespace tdb {
class DataSetModel;
class Query;
}
namespace trep {
class Label;
class Pipeline;
}

// The accounting inconsistencies the server recorded for an online-posting
// failure: a grid of them with a row count, and a printed list headed by the
// current company and the period. Shown only by the error handler.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 885;
    static constexpr int kClientHeight = 560;
    // Mask of the row count under the first column.
    static constexpr const char* kMascaraTotal = "Total:,0";

    // Reads the company and the period and opens the query; database errors
    // leave the constructor.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    TSpeedButton* B_Imprime = nullptr;
    QFrame* ToolButton1 = nullptr;
    tdb::Query* Q_Inconsistencia = nullptr;
    tdb::DataSetModel* DS_Inconsistencia = nullptr;
    QTableView* cxGrid1 = nullptr;
    QLabel* cxGrid1Total = nullptr;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    // The printed list; its pipeline reads Q_Inconsistencia.
    trep::Report Relatorio;
    trep::Label* pplbEmpresa = nullptr;
    trep::Label* pplbPeriodo = nullptr;

    // The printed list written as a PDF file (replacing it only once complete).
    void imprimirEmPdf(const QString& arquivo);

    // The period line: both dates in the short date format, joined by " a ".
    static QString textoPeriodo(const QDateTime& primeira, const QDateTime& segunda);

protected:
    void FormShow(QObject* sender) override;
    void B_ImprimeClick(QObject* sender);
    void RelatorioBeforePrint(QObject* sender);
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate(QObject* sender);
    void montarToolBar();
    void montarGrade();
    void montarRelatorio();
    void atualizarTotal();
    void posicionarTotal();

    std::unique_ptr<trep::Pipeline> Q_Relatorio;
    QWidget* m_rodapeGrade = nullptr;
};

// The review window while the error handler shows it; empty otherwise.
extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

// The error handler's review step: creates the window, lists what the server
// recorded, shows it modally when there is at least one row, and releases it
// in every case.
void RevisarInconsistencias();

// Makes the error window run RevisarInconsistencias after recording an
// online-posting failure. Called by the module's start block.
void InstalarRevisaoInconsistencias();
