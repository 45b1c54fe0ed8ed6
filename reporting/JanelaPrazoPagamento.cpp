#include "reporting/U_RReportingMateriaPrima.h"
#include "data/DatabaseRoutines.h"

#include "platform/app/Application.h"
#include "platform/app/Dialogs.h"
#include "platform/app/Error.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "reporting/PrazoPagamento.h"
#include "reporting/ResumoPorPrazo.h"

#include <QLabel>
#include <QPushButton>
#include <QTime>

// The payment-term brackets of the reporting window: loaded at show, edited in
// the grid as cached updates, checked as each row is posted, and written back
// as a whole on request.

const QString TF_RReportingMateriaPrima::MensagemFaixaCadastrada =
    QStringLiteral("Operação não Permitida! Faixa Cadastrada.");
const QString TF_RReportingMateriaPrima::MensagemDescricaoLonga =
    QStringLiteral("A descrição da faixa de prazo aceita no máximo 30 caracteres.");
const QString TF_RReportingMateriaPrima::PerguntaAtualizarPrazos = QStringLiteral(
    "Deseja atualizar os parâmetros de prazo pagamento  para o relatório reporting faturamento ?");
const QString TF_RReportingMateriaPrima::AvisoDiasForaDasFaixas = QStringLiteral(
    "Nenhuma faixa cobre os prazos (em dias): %1. Os valores desses prazos sairão no relatório em \"Fora das faixas\".");
const QString TF_RReportingMateriaPrima::PerguntaRecarregarPrazos = QStringLiteral(
    "Os parâmetros de prazo pagamento não estão carregados; nada foi gravado. Deseja carregá-los novamente?");
const QString TF_RReportingMateriaPrima::PerguntaRecarregarPrazosRelatorio = QStringLiteral(
    "Os parâmetros de prazo pagamento não estão carregados; o relatório não foi gerado. Deseja carregá-los novamente?");

namespace {

const QString kTabelaPrazos = QStringLiteral("TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA");

bool preenchido(const tdb::DataSet& prazos, const QString& campo)
{
    const tdb::Field f = prazos.fieldByName(campo);
    return !f.IsNull() && !f.AsString().isEmpty();
}

// Every row of the grid, in its order; an empty number is written as 0 and an
// empty description as null, as the plant's database stores it.
void inserirFaixas(tdb::Query& gravacao, const tdb::DataSet& prazos)
{
    const int descricao = prazos.fieldIndex(QStringLiteral("DESCRICAO"));
    const int inicial = prazos.fieldIndex(QStringLiteral("VALOR_INICIAL"));
    const int final = prazos.fieldIndex(QStringLiteral("VALOR_FINAL"));
    gravacao.setSql(QStringList{
        QStringLiteral("INSERT INTO TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA (DESCRICAO, VALOR_INICIAL, VALOR_FINAL)"),
        QStringLiteral("VALUES (:DESCRICAO, :VALOR_INICIAL, :VALOR_FINAL)"),
    });
    for (int r = 0; r < prazos.rowCount(); ++r) {
        const QString texto = tdb::displayText(prazos.value(r, descricao));
        gravacao.setParam(QStringLiteral("DESCRICAO"),
                          texto.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(texto));
        gravacao.setParam(QStringLiteral("VALOR_INICIAL"), prazos.value(r, inicial).toDouble());
        gravacao.setParam(QStringLiteral("VALOR_FINAL"), prazos.value(r, final).toDouble());
        gravacao.execSql();
    }
}

// The brackets as a save would write them now: the row being edited with
// its pending values, an empty number as 0, a row left wholly empty (which
// the post removes) left out.
std::vector<FaixaPrazo> faixasAGravar(const tdb::DataSet& prazos)
{
    const int colunas[] = {prazos.fieldIndex(QStringLiteral("DESCRICAO")), prazos.fieldIndex(QStringLiteral("VALOR_INICIAL")),
                           prazos.fieldIndex(QStringLiteral("VALOR_FINAL"))};
    const bool editando = prazos.state() == tdb::DataSet::State::Edit || prazos.state() == tdb::DataSet::State::Insert;
    std::vector<FaixaPrazo> faixas;
    for (int r = 0; r < prazos.rowCount(); ++r) {
        QVariant valores[3];
        bool vazia = true;
        for (int i = 0; i < 3; ++i) {
            valores[i] = editando && r == prazos.recNo() ? prazos.currentValue(colunas[i]) : prazos.value(r, colunas[i]);
            vazia = vazia && tdb::displayText(valores[i]).isEmpty();
        }
        if (!vazia)
            faixas.push_back({valores[0].toString(), valores[1].toDouble(), valores[2].toDouble()});
    }
    return faixas;
}

} // namespace

void TF_RReportingMateriaPrima::AbrirPrazoPagamento()
{
    CarregarPrazoPagamento(Q_PrazoPagamento);
    LiberarListaValores();
    CarregarListaValores(Q_PrazoPagamento);
}

void TF_RReportingMateriaPrima::CarregarListaValores(tdb::DataSet& prazos)
{
    ::CarregarListaValores(m_listaValores, prazos);
}

void TF_RReportingMateriaPrima::LiberarListaValores() { m_listaValores.Limpar(); }

bool TF_RReportingMateriaPrima::FaixaSobreposta(tdb::DataSet& prazos)
{
    const int propria = EntradaPropria(m_listaValores, prazos.fieldByName(QStringLiteral("LINHA")).AsString(),
                                       prazos.recNo(), prazos.state() == tdb::DataSet::State::Insert);
    const double inicio = prazos.fieldByName(QStringLiteral("VALOR_INICIAL")).AsFloat();
    const double fim = prazos.fieldByName(QStringLiteral("VALOR_FINAL")).AsFloat();
    if (!::FaixaSobreposta(m_listaValores, propria, inicio, fim))
        return false;
    tapp::Dialogs::instance().messageDlg(MensagemFaixaCadastrada, tapp::MsgType::Warning, tapp::mbOK);
    return true;
}

void TF_RReportingMateriaPrima::Q_PrazoPagamentoBeforePost(tdb::DataSet& prazos)
{
    // The table keeps 30 characters; refusing here keeps the row in the grid
    // for the user to shorten instead of failing the whole save later.
    if (prazos.fieldByName(QStringLiteral("DESCRICAO")).AsString().size() > TamanhoDescricaoPrazo) {
        tapp::Dialogs::instance().messageDlg(MensagemDescricaoLonga, tapp::MsgType::Warning, tapp::mbOK);
        tapp::Abort();
    }
    const bool completa = preenchido(prazos, QStringLiteral("DESCRICAO"))
        && preenchido(prazos, QStringLiteral("VALOR_INICIAL")) && preenchido(prazos, QStringLiteral("VALOR_FINAL"));
    if (completa && FaixaSobreposta(prazos))
        tapp::Abort();
}

void TF_RReportingMateriaPrima::Q_PrazoPagamentoAfterPost(tdb::DataSet& prazos)
{
    const bool vazia = !preenchido(prazos, QStringLiteral("DESCRICAO"))
        && !preenchido(prazos, QStringLiteral("VALOR_INICIAL")) && !preenchido(prazos, QStringLiteral("VALOR_FINAL"));
    if (vazia) {
        prazos.deleteRow();  // the after-delete step rebuilds the list
        return;
    }
    LiberarListaValores();
    CarregarListaValores(prazos);
}

void TF_RReportingMateriaPrima::Q_PrazoPagamentoAfterDelete(tdb::DataSet& prazos)
{
    LiberarListaValores();
    CarregarListaValores(prazos);
}

void TF_RReportingMateriaPrima::btnAlterarClick(QObject*)
{
    if (!btnAlterar->isEnabled())
        return;
    // A grid that never loaded (or was closed under the user) is not an empty
    // set of brackets: saving it would empty the shared table.
    if (!Q_PrazoPagamento.active()) {
        RecarregarPrazoPagamento(PerguntaRecarregarPrazos);
        return;
    }
    // A standby takes no writes: said before the question, not after it.
    if (ServidorSomenteLeitura()) {
        tapp::Dialogs::instance().messageDlg(MensagemServidorSomenteLeitura, tapp::MsgType::Warning, tapp::mbOK);
        return;
    }
    // Brackets with holes may be what the clerk wants; the values of those
    // terms are not lost (the summary shows them apart), but say so first.
    const std::vector<DiasSemFaixa> fora = DiasForaDasFaixas(faixasAGravar(Q_PrazoPagamento));
    if (!fora.empty()) {
        tapp::Dialogs::instance().messageDlg(AvisoDiasForaDasFaixas.arg(TextoDiasForaDasFaixas(fora)),
                                             tapp::MsgType::Warning, tapp::mbOK);
    }
    const int resposta = tapp::Dialogs::instance().messageDlg(PerguntaAtualizarPrazos, tapp::MsgType::Confirmation,
                                                              tapp::mbYes | tapp::mbNo);
    if (resposta == tapp::mbYes)
        GravarParametrosPrazo();
}

void TF_RReportingMateriaPrima::RecarregarPrazoPagamento(const QString& pergunta)
{
    const int resposta = tapp::Dialogs::instance().messageDlg(pergunta, tapp::MsgType::Warning,
                                                              tapp::mbYes | tapp::mbNo);
    if (resposta == tapp::mbYes)
        AbrirPrazoPagamento();
}

void TF_RReportingMateriaPrima::GravarParametrosPrazo()
{
    if (!Q_PrazoPagamento.active())
        throw tapp::Error(PerguntaRecarregarPrazos);
    // A refused post stops here, before anything is written.
    Q_PrazoPagamento.post();
    {
        tapp::HourglassCursor ampulheta;
        tdb::Query gravacao;
        tdb::Database& banco = gravacao.database();
        // Rolled back on any failure: the table keeps its rows and the grid
        // keeps the user's edits.
        tdb::Transaction transacao(banco);
        // Two clerks saving at once leave one whole set of brackets.
        for (const QString& bloqueio : banco.dialect().lockTableExclusive(kTabelaPrazos)) {
            gravacao.setSql(bloqueio);
            gravacao.execSql();
        }
        gravacao.setSql(banco.dialect().deleteFrom(kTabelaPrazos));
        gravacao.execSql();
        inserirFaixas(gravacao, Q_PrazoPagamento);
        transacao.commit();
    }
    // Reopening sorts and renumbers the rows and shows empty numbers as 0.
    Q_PrazoPagamento.close();
    Q_PrazoPagamento.open();
    LiberarListaValores();
    CarregarListaValores(Q_PrazoPagamento);
    // Said in the window: a box to close after every save would be one
    // more thing in the clerk's way.
    lbPrazosGravados->setText(TextoPrazosGravados(siLang_F_Print_Form5.language(), QTime::currentTime()));
}

QString TF_RReportingMateriaPrima::TextoPrazosGravados(int idioma, const QTime& hora)
{
    const QString h = hora.toString(QStringLiteral("HH:mm"));
    switch (idioma) {
    case 2: return QStringLiteral("Plazos guardados a las %1.").arg(h);
    case 3: return QStringLiteral("Payment terms saved at %1.").arg(h);
    default: return QStringLiteral("Prazos gravados às %1.").arg(h);
    }
}
