// The export operations of TF_Print_Form5: the questions, messages and cursor
// around the writers of ExportacaoRelatorio, and the export window's opening.
#include "forms/C_Print_Form5.h"

#include "forms/ExportacaoRelatorio.h"
#include "forms/U_RelatorioExportar.h"
#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

#include <QFileInfo>

#include <memory>

TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {

const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExportado = QStringLiteral("Relatório exportado com sucesso");
const QString kTituloConcluido = QStringLiteral(".:: Processo Concluído ::.");
const QString kConcluidoVisualizar = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
const QString kErroGerar = QStringLiteral(
    "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");
const QString kTituloAdvertencia = QStringLiteral(".:: Advertência ::.");
const QString kNaoAbriu = QStringLiteral(
    "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes softwares estão "
    "instalado!");

tapp::Dialogs& dialogos() { return tapp::Dialogs::instance(); }

// True when nothing is at `caminho` (a link is followed) or the user agrees
// to replace it.
bool podeGravar(const QString& caminho)
{
    // Without a file no question is asked. With one, any answer but Yes leaves it alone, and the
    // callers return without a message.
    if (!QFileInfo::exists(caminho))
        return true;
    return dialogos().messageDlg(kSobrescrever, tapp::MsgType::Warning, tapp::mbYes | tapp::mbNo) == tapp::mbYes;
}

// Turns a null pointer into an error whose text names it through `oQue`, so callers go on with a
// reference.
template <class T>
T& exigir(T* objeto, const char* oQue)
{
    if (!objeto)
        throw tapp::Error(QStringLiteral("Nada para exportar: %1 não informado.").arg(QLatin1String(oQue)));
    return *objeto;
}

} // namespace

void TF_Print_Form5::exportar_excel2(tdb::DataSet* Q_Registro, const QString& caminho)
{
    // The null check on the query sits inside the try, so it too ends as the kErroGerar message.
    // An error from the question box lands there as well, even though the sheet is already
    // written.
    try {
        {
            // The inner block ends before the question, so the hourglass is gone while the user
            // answers.
            tapp::HourglassCursor ampulheta;
            exportacao::gravarPlanilhaTipada(XLS, exigir(Q_Registro, "consulta"), caminho);
        }
        const int resposta = dialogos().messageDlg(kConcluidoVisualizar, tapp::MsgType::Confirmation,
                                                   tapp::mbYes | tapp::mbNo, kTituloConcluido);
        if (resposta == tapp::mbYes)
            abrir_planilha(XLS.fileName());
    } catch (...) {
        dialogos().messageDlg(kErroGerar, tapp::MsgType::Information, tapp::mbOK);
    }
}

void TF_Print_Form5::exportar_excel(tdb::DataSet* Q_Registro, const QString& caminho, int NumeroTotalColunas)
{
    // Checked first, so a missing query fails before the user is asked about replacing a file.
    tdb::DataSet& registros = exigir(Q_Registro, "consulta");
    if (!podeGravar(caminho))
        return;
    {
        // An exception from the writer ends the hourglass with this block and skips the success
        // message.
        tapp::HourglassCursor ampulheta;
        exportacao::gravarPlanilhaDetectada(registros, caminho, NumeroTotalColunas);
    }
    dialogos().messageDlg(kExportado, tapp::MsgType::Information, tapp::mbOK);
}

void TF_Print_Form5::exportar_pdf(trep::Report* ppRelatorio, const QString& caminho)
{
    // The parameter hides the member of the same name; the report passed in is the one exported.
    trep::Report& relatorio = exigir(ppRelatorio, "relatório");
    if (!podeGravar(caminho))
        return;
    {
        tapp::HourglassCursor ampulheta;
        exportacao::gravarPdf(relatorio, caminho);
    }
    dialogos().messageDlg(kExportado, tapp::MsgType::Information, tapp::mbOK);
}

void TF_Print_Form5::exportar_relatorio(tdb::Query* Q_Registro, trep::Report* ppRelatorio, int NumeroTotalColunas)
{
    auto janela = std::make_unique<TF_RelatorioExportar>(tapp::Application::instance().applicationWindow());
    // The window gets its inputs before it is shown. They are plain pointers, so the query and the
    // report must outlive the modal run.
    janela->Q_Registro = Q_Registro;
    janela->ppRelatorio = ppRelatorio;
    janela->NumeroTotalColunas = NumeroTotalColunas;
    dialogos().showModal(*janela);
}

void TF_Print_Form5::abrir_planilha(const QString& file)
{
    // Tries the desktop first, then the office programs in list order, and stops at the first that
    // takes the file. Example: the desktop declines, the first name is not found, the second
    // starts as process 4120; OpenOffice, OpenDesktop and DocOpenOffice are then set and no
    // message appears.
    try {
        const exportacao::AbridorPlanilha& abridor = exportacao::abridorPlanilha();
        // Made absolute because a started program may resolve a relative path against another
        // folder.
        const QUrl endereco = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
        if (abridor.abrirNoDesktop && abridor.abrirNoDesktop(endereco)) {
            ExcelApp = endereco;
            return;
        }
        for (const QString& nome : exportacao::programasEscritorio()) {
            // An unset locator gives an empty path, which is handled like a program that was not
            // found.
            const QString programa = abridor.localizarPrograma ? abridor.localizarPrograma(nome) : QString();
            if (programa.isEmpty() || !abridor.iniciarPrograma)
                continue;
            const qint64 processo = abridor.iniciarPrograma(programa, {endereco.toLocalFile()});
            // Process 0 counts as not started, so the next name is tried.
            if (processo != 0) {
                OpenOffice = programa;
                OpenDesktop = processo;
                DocOpenOffice = endereco.toLocalFile();
                return;
            }
        }
    } catch (...) {
        // Whatever failed, the user is told below; the file stays written.
    }
    // Reached when nothing took the file or an exception ended the search; a success returns
    // earlier.
    dialogos().messageDlg(kNaoAbriu, tapp::MsgType::Warning, tapp::mbOK, kTituloAdvertencia);
}
