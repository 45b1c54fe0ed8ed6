#pragma once
#include "forms/C_Consult_Form5.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TF_Print_Form5;

namespace tdb {
class Query;
}
namespace trep {
class Report;
}

// The export window: the user picks the format (a workbook of the query's
// rows, or the report as PDF) and the file, then "Salvar" writes it through a
// hidden report parameter window that lives as long as this one. The window
// stays open after a save; the user leaves with Sair or Esc.
class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 489;
    static constexpr int kClientHeight = 168;
    enum Formato { Excel = 0, Pdf = 1 };

    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    // Set by the opener before the window is shown.
    tdb::Query* Q_Registro = nullptr;
    trep::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;  // handed on by openers; neither format uses it

    QLabel* Label1 = nullptr;
    QComboBox* cxComboFormaExportar = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* caminho = nullptr;
    QToolButton* b_arquivo = nullptr;

    // The file name the save dialog gives `caminho`: ".xlsx" is added when
    // the name has no extension, whatever format is selected.
    static QString nomeEscolhido(const QString& escolhido);
    // The file a PDF save writes: ".pdf" is always appended to the path.
    static QString arquivoPdf(const QString& caminho);

protected:
    void FormShow(QObject* sender) override;
    void B_LocalizaClick(QObject* sender) override;
    void b_arquivoClick(QObject* sender);

private:
    void FormCreate(QObject* sender);
    void FormDestroy(QObject* sender);
    void montarToolBar();
    void montarCampos();

    // The hidden window whose export operations and workbook the saves use;
    // owned by the application window, released here.
    QPointer<TF_Print_Form5> m_printForm;
};
