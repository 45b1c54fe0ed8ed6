#include "BatchRun.h"

#include "BatchPdf.h"
#include "BatchProgress.h"

#include "data/DatabaseRoutines.h"
#include "forms/ExportacaoRelatorio.h"
#include "data/U_Datamodule_Library.h"
#include "platform/app/Dialogs.h"
#include "platform/app/Error.h"
#include "platform/app/OutputFile.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/xlsx/Workbook.h"
#include "reporting/DadosAnalitico.h"
#include "reporting/DadosGraficos.h"
#include "reporting/DadosSintetico.h"
#include "reporting/LeituraAcompanhada.h"
#include "reporting/PlanilhaResumo.h"
#include "reporting/PrazoPagamento.h"
#include "reporting/RB_Analitico.h"
#include "reporting/ReportJson.h"

#include <QTextStream>

#include <memory>

#include <unistd.h>

namespace {

// The module's data module for the length of a run, published as the
// module-wide instance like the module's start block does.
class ModuloDadosBatch {
public:
    // The session starts with `empresaSessao` as the connection's company:
    // its opening sets it with the rest of its state, in the same trip.
    ModuloDadosBatch(const tdb::ConnectionSettings& conexao, double empresaSessao)
        : m_modulo(std::make_unique<TDataModule_Library>())
    {
        tdb::ConnectionSettings sessao = conexao;
        sessao.defaultCompany = QString::number(qlonglong(empresaSessao));
        m_modulo->Database1->setConnectionSettings(sessao);
        DataModule_Library = m_modulo.get();
    }
    ~ModuloDadosBatch() { DataModule_Library = nullptr; }
    ModuloDadosBatch(const ModuloDadosBatch&) = delete;
    ModuloDadosBatch& operator=(const ModuloDadosBatch&) = delete;

    TDataModule_Library& operator*() { return *m_modulo; }
    TDataModule_Library* operator->() { return m_modulo.get(); }

private:
    std::unique_ptr<TDataModule_Library> m_modulo;
};

// Answers every message box with OK and keeps its text for the console.
class MensagensBatch {
public:
    MensagensBatch()
        : m_script([this](const tapp::DialogRequest& r) {
              if (r.kind == tapp::DialogRequest::Message)
                  m_textos << r.text;
              return int(tapp::mbOK);
          })
    {
    }
    const QStringList& textos() const { return m_textos; }

private:
    QStringList m_textos;
    tapp::ScriptedDialogs m_script;
};

void GravarJson(const ConjuntosJson& conjuntos, const QString& arquivo)
{
    tapp::OutputFile saida(arquivo.isEmpty() ? QStringLiteral("-") : arquivo);
    EscreverJson(conjuntos, [&](const QByteArray& pedaco) { saida.write(pedaco); });
    saida.commit();
}

QString TextoCodigo(const QVariant& codigo, const QString& tabela, const QString& campo, const QString& chave, const QString& todos)
{
    if (codigo.toString() == QLatin1String("0"))
        return todos;
    return ValorCampo(tabela, campo, chave, QString(), codigo).toString();
}

// The captions the window would show for the same selections.
TextosFiltroAnalitico TextosFiltro(const FiltrosRelatorio& f)
{
    TextosFiltroAnalitico t;
    t.Empresa = f.CodigoEmpresa == 0
        ? QStringLiteral("< Todas >")
        : QStringLiteral("(%1) - %2").arg(qlonglong(f.CodigoEmpresa), 2, 10, QLatin1Char('0'))
              .arg(ValorCampo(QStringLiteral("talvo_fis.empresa"), QStringLiteral("razao_social"), QStringLiteral("codigo_empresa"), QString(), f.CodigoEmpresa).toString());
    t.DataInicial = f.DataInicial.toString(QStringLiteral("dd/MM/yyyy"));
    t.DataFinal = f.DataFinal.toString(QStringLiteral("dd/MM/yyyy"));
    t.Fornecedor = TextoCodigo(f.CodigoFornecedor, QStringLiteral("TALVO_MAT.FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("<Todos>"));
    t.Especie = TextoCodigo(f.IdEspecieGado, QStringLiteral("TALVO_PEC.ESPECIE_GADO"), QStringLiteral("DESCRICAO"), QStringLiteral("ID_ESPECIE_GADO"), QStringLiteral("<Todas>"));
    t.Municipio = TextoCodigo(f.Cidade, QStringLiteral("talvo_fin.cidade"), QStringLiteral("DESCRICAO"), QStringLiteral("codigo"), QStringLiteral("<Todos>"));
    t.UF = f.UF.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0 ? QStringLiteral("<Todos>") : f.UF;
    t.CodigoProduto = f.CodigoProduto;
    t.Produto = TextoCodigo(f.CodigoProduto, QStringLiteral("TALVO_VEN.PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("<Todos>"));
    return t;
}

// JSON goes where --json says; without --json, --pdf and --xlsx, to standard output.
void Publicar(const BatchOptions& o, const ConjuntosJson& conjuntos)
{
    if (!o.arquivoJson.isEmpty() || (o.arquivoPdf.isEmpty() && o.arquivoXlsx.isEmpty()))
        GravarJson(conjuntos, o.arquivoJson);
}

// The spreadsheet the export operation of the report window writes, without
// its question: the same typed cells and sheets.
void GravarPlanilha(const BatchOptions& o, tdb::DataSet& principal)
{
    if (o.arquivoXlsx.isEmpty())
        return;
    txlsx::Workbook xls;
    exportacao::gravarPlanilhaTipada(xls, principal, o.arquivoXlsx);
}

// The brackets and every block of the report from one state of the plant,
// whatever others save while it runs. The brackets are read once, in that
// state; only a table found empty there sends the run through the seeding
// (or a standby's defaults, said above) and a new state.
void ExecutarSintetico(const BatchOptions& o, const FiltrosRelatorio& f, trep::ReportProgress& progresso)
{
    tdb::Query Q_PrazoPagamento;
    Q_PrazoPagamento.setObjectName(QStringLiteral("Q_PrazoPagamento"));
    Q_PrazoPagamento.setSql(SqlPrazoPagamento(Q_PrazoPagamento.database().dialect()));
    DadosSintetico dados;
    DadosGraficos graficos;
    bool carregados = false;  // seeded or defaulted before this state
    bool lidos = false;
    const auto ler = [&] {
        Q_PrazoPagamento.close();
        Q_PrazoPagamento.open();
        if (Q_PrazoPagamento.isEmpty()) {
            if (!carregados)
                return;
            PrazosPadraoEmMemoria(Q_PrazoPagamento);
        }
        {
            LeituraAcompanhada leitura({&dados.Q_Relatorio, &dados.Q_AbateEValores, &dados.Q_Compras},
                                       &progresso);
            dados.Executar(f, Q_PrazoPagamento);
        }
        if (o.graficos) {
            LeituraAcompanhada leitura({&graficos.Q_AbateMensal, &graficos.Q_ComprasMensal}, &progresso);
            graficos.Abrir(f);
        }
        lidos = true;
    };
    tdb::readInSnapshot(Q_PrazoPagamento.database(), ler);
    if (!lidos) {
        CarregarPrazoPagamento(Q_PrazoPagamento);
        carregados = true;
        tdb::readInSnapshot(Q_PrazoPagamento.database(), ler);
    }
    QString erro;
    if (!o.arquivoPdf.isEmpty()
        && !GravarPdfSintetico(dados, o.graficos ? &graficos : nullptr, o.arquivoPdf, erro, &progresso))
        throw tapp::Error(erro);
    if (!o.arquivoXlsx.isEmpty())
        planilharesumo::gravar(dados, o.arquivoXlsx);
    Publicar(o, ConjuntosSintetico(dados));
}

void ExecutarAnalitico(const BatchOptions& o, const FiltrosRelatorio& f, trep::ReportProgress& progresso)
{
    DadosAnalitico dados;
    tdb::readInSnapshot(dados.Q_Analitico.database(), [&] {
        LeituraAcompanhada leitura({&dados.Q_Analitico}, &progresso);
        dados.Executar(f);
    });
    // The summary says so through the module's own warning; the analytical
    // report has no lines to print either, and the exit code tells a scheduler.
    if (dados.Q_Analitico.isEmpty()) {
        tapp::Dialogs::instance().messageDlg(DadosSintetico::MensagemSemDados, tapp::MsgType::Warning, tapp::mbOK);
        tapp::Abort();
    }
    QString erro;
    if (!o.arquivoPdf.isEmpty()
        && !GravarPdfAnalitico(dados, ComporCabecalhoAnalitico(TextosFiltro(f)), o.arquivoPdf, erro, &progresso))
        throw tapp::Error(erro);
    RB_Analitico::RotularCampos(dados.Q_Analitico);
    GravarPlanilha(o, dados.Q_Analitico);
    Publicar(o, ConjuntosAnalitico(dados));
}

} // namespace

int ExecutarBatch(const BatchOptions& o, QTextStream& erros)
{
    ModuloDadosBatch modulo(o.conexao, o.empresaSessao);
    MensagensBatch mensagens;
    try {
        // Every file of the run is replaced at the end, all of them or none.
        tapp::OutputGroup arquivos;
        // Its line ends before any message below.
        ProgressoBatch progresso(STDERR_FILENO);
        FiltrosRelatorio f = o.filtros;
        f.CodigoEmpresa = o.empresa ? *o.empresa : EmpresaAtual();
        f.DataInicial = o.dataInicial;
        f.DataFinal = o.dataFinal;
        if (o.modo == BatchOptions::Modo::Sintetico)
            ExecutarSintetico(o, f, progresso);
        else
            ExecutarAnalitico(o, f, progresso);
        arquivos.commit();
        // Warnings of a run that went through (defaults used, ...).
        for (const QString& t : mensagens.textos())
            erros << "rmbatch: " << t << Qt::endl;
        return SaidaOk;
    } catch (const tapp::SilentAbort&) {
        for (const QString& t : mensagens.textos())
            erros << "rmbatch: " << t << Qt::endl;
        const bool semDados = mensagens.textos().contains(DadosSintetico::MensagemSemDados);
        return semDados ? SaidaSemDados : SaidaErro;
    } catch (const std::exception& e) {
        erros << "rmbatch: " << tapp::messageOf(e) << Qt::endl;
        return SaidaErro;
    }
}
