#pragma once
#include "forms/C_Print_Form5.h"
#include "platform/db/Query.h"
#include "reporting/DadosAnalitico.h"
#include "reporting/DadosGraficos.h"
#include "reporting/DadosSintetico.h"
#include "reporting/DadosDetalhe.h"
#include "reporting/DetalheResumo.h"
#include "reporting/RB_Detalhe.h"
#include "reporting/FaixasPrazo.h"
#include "reporting/FiltrosRelatorio.h"

#include <QString>
#include <QTime>

#include <array>
#include <memory>

class IRelatoriosReporting;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;
class TCampoData;
class TF_Preview;
class TGradePrazoPagamento;
class TNumEdit;
class TProgressoRelatorio;

// The raw-material reporting window: company, period and mode, the filters of
// the analytical mode, the payment-term brackets of the summary mode, and the
// run that prepares either report and sends it to the preview or the printer.
class TF_RReportingMateriaPrima : public TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RReportingMateriaPrima(QWidget* owner = nullptr);
    ~TF_RReportingMateriaPrima() override;

    static constexpr int kEstiloAnalitico = 0;
    static constexpr int kEstiloSintetico = 1;

    static const QString MensagemDataInvalida;
    static const QString MensagemOrdemDatas;
    static const QString MensagemFaixaCadastrada;
    static const QString MensagemDescricaoLonga;
    static const QString PerguntaAtualizarPrazos;
    // Shown before the save question when the brackets leave whole days
    // uncovered; %1 names them ("9 a 10, 15").
    static const QString AvisoDiasForaDasFaixas;
    // Asked instead of saving, or of running the summary, when the brackets
    // are not loaded.
    static const QString PerguntaRecarregarPrazos;
    static const QString PerguntaRecarregarPrazosRelatorio;
    // The window's word that the brackets were saved, in a language (1 to 3).
    static QString TextoPrazosGravados(int idioma, const QTime& hora);
    static constexpr int TamanhoDescricaoPrazo = 30;

    // Selection controls, in tab order.
    QComboBox* DBLookupComboEmpresa = nullptr;
    TCampoData* cxDataInicial = nullptr;
    TCampoData* cxDataFinal = nullptr;
    QGroupBox* cxRGEstiloRelatorio = nullptr;
    QRadioButton* rbAnalitico = nullptr;
    QRadioButton* rbSintetico = nullptr;
    QWidget* pnlForn = nullptr;
    TNumEdit* NumEdit4 = nullptr;
    QToolButton* b_fornecedor = nullptr;
    QLabel* lbFornecedor = nullptr;
    QGroupBox* cxGBanalitico = nullptr;
    TNumEdit* NumEdit3 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QLabel* lbEspecie = nullptr;
    TNumEdit* NumEdit2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* lbMunicipio = nullptr;
    QComboBox* DBLookupComboBox2 = nullptr;
    QGroupBox* grpMateriaPrima = nullptr;
    TNumEdit* NumEditprod = nullptr;
    QToolButton* btnProd = nullptr;
    QLabel* LabelProd = nullptr;
    QGroupBox* gpPrazoPagamento = nullptr;
    TGradePrazoPagamento* gridPrazoPagamento = nullptr;
    QPushButton* btnAlterar = nullptr;
    // "Gráficos": the summary gets its page of charts.
    QCheckBox* chkGraficos = nullptr;
    // Says that the brackets were saved, until the next edit.
    QLabel* lbPrazosGravados = nullptr;
    // What a linked line of the summary's preview does ("Detalhar a linha":
    // the drilled page of its figure) and what the drilled page's link does
    // ("Abrir o Analítico"); their texts, in the active language, are the
    // links' tool tips.
    QAction* acDetalharLinha = nullptr;
    QAction* acAbrirAnalitico = nullptr;

    tdb::Query Q_Empresa;
    tdb::Query Q_UF;
    tdb::Query Q_PrazoPagamento;

    // The data of the last run of each report.
    DadosSintetico Sintetico;
    DadosAnalitico Analitico;
    DadosGraficos Graficos;
    // The lines behind the summary line drilled last.
    DadosDetalhe Detalhe;

    // 0 "Analítico", 1 "Sintético".
    int EstiloRelatorio() const;
    void SetEstiloRelatorio(int estilo);
    // Key of the company list: 0 for "< Todas >". While no entry is chosen
    // (the session's company is not in the list) the session's company code,
    // never 0: nobody asked for every company.
    double CodigoEmpresa() const;
    // What the next run hands to its queries, read from the controls now.
    FiltrosRelatorio Filtros() const;
    TextosFiltroAnalitico TextosFiltro() const;
    const ListaValores& Faixas() const { return m_listaValores; }

    // The layouts the run sends out, the plant's own unless replaced here
    // (before the first run); the window owns them.
    void setRelatorios(std::unique_ptr<IRelatoriosReporting> relatorios);

    // How long a run goes on before its progress dialog shows.
    int AtrasoProgressoMs = 500;

    // The handlers bound to the controls (public so the host's scripts and
    // the tests can run them as the controls do).
    void cxRGEstiloRelatorioClick(QObject* sender);
    void NumEdit4Exit(QObject* sender);
    void NumEdit3Exit(QObject* sender);
    void NumEdit2Exit(QObject* sender);
    void NumEditprodExit(QObject* sender);
    void NumEdit4KeyDown(QObject* sender, QKeyEvent* event);
    void NumEdit3KeyDown(QObject* sender, QKeyEvent* event);
    void NumEdit2KeyDown(QObject* sender, QKeyEvent* event);
    void NumEditprodKeyDown(QObject* sender, QKeyEvent* event);
    void b_fornecedorClick(QObject* sender);
    void SpeedButton2Click(QObject* sender);
    void SpeedButton1Click(QObject* sender);
    void btnProdClick(QObject* sender);
    void btnAlterarClick(QObject* sender);
    // "Exportar": the report of the chosen mode, after the same checks as a
    // run, as a workbook (the summary: every block as its own sheet; the
    // analytical report: its lines) or as PDF, as the clerk picks the file's
    // type in the save dialog, which proposes "<report> - <company> - <period>".
    void B_ExportarClick(QObject* sender);
    QStringList TiposExportacao() const;
    QString NomeExportacao(int estilo, const QString& extensao) const;

protected:
    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender);
    // Screen or printer by the sender: B_Imprime prints, anything else previews.
    void B_VisualizaClick(QObject* sender) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // One code field with its lookup button and description label.
    struct CampoCodigo {
        TNumEdit* edit = nullptr;
        QToolButton* botao = nullptr;
        QLabel* descricao = nullptr;
        QString tabela;
        QString campoDescricao;
        QString campoChave;
        QString textoTodos;
        // The lookup's list, its names in the database's name order.
        QString (*sqlPesquisa)(const tdb::Dialect&) = nullptr;
    };
    enum Campo { Fornecedor, Especie, Municipio, Produto };

    void criarControles();
    void criarCabecalho(QWidget* area);
    void criarFornecedor(QWidget* area);
    void criarAbate(QWidget* area);
    void criarMateriaPrima(QWidget* area);
    void criarPrazoPagamento(QWidget* area);
    void definirCamposCodigo();
    void ligarControles();
    void definirOrdemTab();
    void traduzirTitulo();
    CampoCodigo& campo(Campo qual) { return m_campos[qual]; }

    void SairCampoCodigo(const CampoCodigo& campo);
    void TeclaCampoCodigo(const CampoCodigo& campo, QKeyEvent* event);
    void PesquisarCampoCodigo(const CampoCodigo& campo);

    void CarregarEmpresas();
    void CarregarUFs();
    void DBLookupComboBox2Change();

    void ValidarDatas();
    trep::Report& PrepararAnalitico(TProgressoRelatorio& andamento);
    trep::Report& PrepararSintetico(TProgressoRelatorio& andamento);
    void PrepararDadosSintetico(const FiltrosRelatorio& filtros, TProgressoRelatorio& andamento);
    // Ends the run when the brackets are not loaded (after offering to load
    // them): before the run's read-only snapshot, as loading may seed them.
    void ExigirPrazos();
    void Montar(trep::Report& relatorio, TProgressoRelatorio& andamento);
    void ExportarPdf(int estilo, const QString& arquivo);
    int IdiomaAtivo() const;
    IRelatoriosReporting& relatorios();
    void Imprimir(trep::Report& relatorio);
    // The preview of a prepared report; `dica` is the tool tip of its links.
    void Visualizar(trep::Report& relatorio, const QString& dica = QString());

    // Drill-down: a link of the summary's preview opens the drilled page of
    // the lines behind its figure, for the run's company and period; that
    // page's link opens the analytical report of the same selection. The
    // window's own filters stay as they are.
    void criarDetalhamento();
    void LigarDetalhamento(TF_Preview& preview, const QString& dica);
    void DetalharResumo(const VinculoAnalitico& vinculo, const FiltrosRelatorio& resumo, QWidget* dono);
    void AbrirAnaliticoDetalhe(const VinculoAnalitico& vinculo, const FiltrosRelatorio& resumo,
                               const TextosFiltroAnalitico& textos, QWidget* dono);

    // Payment-term brackets.
    void AbrirPrazoPagamento();
    void RecarregarPrazoPagamento(const QString& pergunta);
    void CarregarListaValores(tdb::DataSet& prazos);
    void LiberarListaValores();
    bool FaixaSobreposta(tdb::DataSet& prazos);
    void GravarParametrosPrazo();
    void Q_PrazoPagamentoBeforePost(tdb::DataSet& prazos);
    void Q_PrazoPagamentoAfterPost(tdb::DataSet& prazos);
    void Q_PrazoPagamentoAfterDelete(tdb::DataSet& prazos);

    std::array<CampoCodigo, 4> m_campos;
    double m_empresaSessao = -1;  // -1 until read: matches no company
    QButtonGroup* m_estilos = nullptr;
    ListaValores m_listaValores;
    std::unique_ptr<IRelatoriosReporting> m_relatorios;
    std::unique_ptr<RB_Detalhe> m_rbDetalhe;
};

// The most recently created reporting window (not cleared when it is freed).
extern TF_RReportingMateriaPrima* F_RReportingMateriaPrima;
