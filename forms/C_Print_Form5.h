#pragma once
#include "platform/lang/LangTable.h"
#include "platform/xlsx/Workbook.h"

#include <QDialog>
#include <QUrl>

#include <functional>
#include <memory>

class QKeyEvent;
class QPrinter;
class TKeyPreview;
class TSpeedButton;
class TToolBarPanel;
class QFrame;

namespace tdb {
class DataSet;
class Query;
}
namespace trep {
class Report;
}

// The base of windows where the user sets a report's parameters and then
// shows it on screen or prints it. The toolbar's "Visualiza" and "Imprime"
// run the descendant's handlers through a guard: the focused field finishes
// its exit handling first, and a second run while one is in progress (a click
// or Alt+V from inside a running report's event loop) is silently dropped.
//
// A descendant overrides B_VisualizaClick / B_ImprimeClick, or binds another
// handler with bindVisualiza / bindImprime (the reporting window sends both
// buttons to one handler that tells them apart by the sender). Either way the
// guard stays in front. Calling a handler directly bypasses the guard.
class TF_Print_Form5 : public QDialog {
    Q_OBJECT
public:
    using Handler = std::function<void(QObject* sender)>;

    static constexpr int kClientWidth = 481;
    static constexpr int kClientHeight = 199;

    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    TToolBarPanel* Panel_ToolBar = nullptr;
    TSpeedButton* B_Visualiza = nullptr;
    TSpeedButton* B_Imprime = nullptr;
    TSpeedButton* B_Exportar = nullptr;
    TSpeedButton* B_Envia = nullptr;
    TSpeedButton* B_Sair = nullptr;
    QFrame* ToolButton1 = nullptr;
    tlang::LangTable siLang_F_Print_Form5;

    // Declared for descendants; the base neither sets nor reads them.
    tdb::Query* MainTable = nullptr;
    trep::Report* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;

    QWidget* clientArea() const { return m_clientArea; }

    // Shows the report in a preview window owned by the application window;
    // returns when the user closes it. The window is released also when the
    // preview fails, and the failure goes on to the caller.
    void Preview(QObject* sender, trep::Report* report);
    // True while a show or print handler runs.
    bool running() const { return BotaoClicado; }

    // Exports (C_Print_Form5_Export.cpp). The query is walked from its first
    // row and left past its last.
    // Writes every row with XLS and offers to open the file; any failure is
    // told to the user and goes no further.
    void exportar_excel2(tdb::DataSet* Q_Registro, const QString& caminho);
    // Writes the first NumeroTotalColunas columns (all when 0), each value
    // as the number, date or text it reads as, after asking before replacing
    // an existing file. Failures go on to the caller.
    void exportar_excel(tdb::DataSet* Q_Registro, const QString& caminho, int NumeroTotalColunas);
    // Prints the report into a PDF file, after asking before replacing an
    // existing one; the report keeps the PDF device, file and dialog setting.
    // Failures go on to the caller.
    void exportar_pdf(trep::Report* ppRelatorio, const QString& caminho);
    // Lets the user pick the format and the file in the export window.
    void exportar_relatorio(tdb::Query* Q_Registro, trep::Report* ppRelatorio, int NumeroTotalColunas);

    // The workbook exportar_excel2 writes. It lives as long as the window and
    // every export appends one empty sheet to it.
    txlsx::Workbook XLS;

protected:
    // The descendant's show and print handlers; empty here.
    virtual void B_VisualizaClick(QObject* sender);
    virtual void B_ImprimeClick(QObject* sender);
    // Replace the handler the guard runs for each button.
    void bindVisualiza(Handler handler) { EventoVisualizaFilho = std::move(handler); }
    void bindImprime(Handler handler) { EventoImprimeFilho = std::move(handler); }
    // Shows "E&xportar" and runs `handler` for it behind the same guard.
    void bindExportar(Handler handler);

    void B_SairClick(QObject* sender);
    void ToolButton6Click(QObject* sender);
    // Printer set-up; the choice is kept in printer() and nothing else changes.
    void B_ConfiguraClick(QObject* sender);
    QPrinter& printer();

    virtual bool FormKeyPress(QWidget* sender, QKeyEvent* event);
    virtual void FormShow(QObject* sender);

    void showEvent(QShowEvent* event) override;
    // Enter and Esc have no built-in action: no default button, and Esc
    // never closes this window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate(QObject* sender);
    void ExecutaVisualiza(QObject* sender);
    void ExecutaImprime(QObject* sender);
    void runGuarded(const Handler& handler, QObject* sender);
    void buildToolBar();
    void buildLanguageTable();
    // Hands a written spreadsheet to the desktop's handler, else to an
    // installed office suite, else tells the user neither could open it.
    void abrir_planilha(const QString& file);

    bool BotaoClicado = false;
    Handler EventoVisualizaFilho;
    Handler EventoImprimeFilho;
    Handler EventoExportarFilho;
    QWidget* m_clientArea = nullptr;
    TKeyPreview* m_keyPreview = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    // What abrir_planilha last handed the file to: the address the desktop
    // took, or the office suite's program, its process and the file.
    QUrl ExcelApp;
    QString OpenOffice;
    qint64 OpenDesktop = 0;
    QString DocOpenOffice;
};

// The hidden instance the export window uses for its exports, while that
// window is open.
extern TF_Print_Form5* F_Print_Form5;
