#include "reporting/PrazoPagamento.h"

#include "platform/app/Dialogs.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

const QString MensagemPrazosPadraoEmMemoria = QStringLiteral(
    "A tabela de faixas de prazo está vazia e este servidor é uma cópia somente para leitura: "
    "o relatório usa as cinco faixas padrão, que não foram gravadas.");

const std::vector<FaixaPrazo>& PrazosPadrao()
{
    static const std::vector<FaixaPrazo> padrao = {
        {QStringLiteral("À Vista"), 0, 0},
        {QStringLiteral("5 Dias"), 1, 5},
        {QStringLiteral("10 Dias"), 6, 10},
        {QStringLiteral("28 Dias"), 11, 28},
        {QStringLiteral("Acima de 28 Dias"), 29, 9999},
    };
    return padrao;
}

QStringList SqlPrazoPagamento(const tdb::Dialect& dialect)
{
    return {
        QStringLiteral("SELECT PP.DESCRICAO, PP.VALOR_INICIAL, PP.VALOR_FINAL, %1 AS LINHA").arg(dialect.rowNumber(QStringLiteral("PP"))),
        QStringLiteral("  FROM TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA PP"),
        // A bracket without a start goes last on every backend (PostgreSQL and
        // Oracle sort a null last, SQLite first); equal starts keep the order
        // the rows are retrieved in.
        QStringLiteral(" ORDER BY PP.VALOR_INICIAL NULLS LAST, LINHA"),
    };
}

void InserirPrazosPadrao()
{
    tdb::Query insercao;
    insercao.setSql(QStringList{
        QStringLiteral("INSERT INTO TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA (DESCRICAO, VALOR_INICIAL, VALOR_FINAL)"),
        QStringLiteral("VALUES (:DESCRICAO, :VALOR_INICIAL, :VALOR_FINAL)"),
    });
    tdb::Transaction transacao(insercao.database());
    // Two windows opening on an empty table at once must not both seed it:
    // the second waits for the lock and then finds the first one's rows.
    tdb::Query verificacao;
    const QStringList bloqueio = insercao.database().dialect().lockTableExclusive(
        QStringLiteral("TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA"));
    if (!bloqueio.isEmpty())
        verificacao.execStatements(bloqueio);
    verificacao.setSql(QStringLiteral("SELECT COUNT(*) QTDE FROM TALVO_PEC.PARAM_REPORTING_MATERIAPRIMA"));
    verificacao.open();
    if (verificacao.fieldByName(QStringLiteral("QTDE")).AsInteger() > 0)
        return;
    for (const FaixaPrazo& faixa : PrazosPadrao()) {
        insercao.setParam(QStringLiteral("DESCRICAO"), faixa.Descricao);
        insercao.setParam(QStringLiteral("VALOR_INICIAL"), faixa.ValorInicial);
        insercao.setParam(QStringLiteral("VALOR_FINAL"), faixa.ValorFinal);
        insercao.execSql();
    }
    transacao.commit();
}

void PrazosPadraoEmMemoria(tdb::Query& Q_PrazoPagamento)
{
    std::vector<std::vector<QVariant>> linhas;
    qlonglong linha = 0;
    for (const FaixaPrazo& faixa : PrazosPadrao())
        linhas.push_back({faixa.Descricao, faixa.ValorInicial, faixa.ValorFinal, ++linha});
    Q_PrazoPagamento.setRows(std::move(linhas));
}

void CarregarPrazoPagamento(tdb::Query& Q_PrazoPagamento)
{
    Q_PrazoPagamento.close();
    Q_PrazoPagamento.setSql(SqlPrazoPagamento(Q_PrazoPagamento.database().dialect()));
    Q_PrazoPagamento.open();
    if (!Q_PrazoPagamento.isEmpty())
        return;
    if (Q_PrazoPagamento.database().readOnlyServer()) {
        // A standby cannot be seeded: the defaults serve in memory, unsaved.
        PrazosPadraoEmMemoria(Q_PrazoPagamento);
        tapp::Dialogs::instance().messageDlg(MensagemPrazosPadraoEmMemoria, tapp::MsgType::Warning, tapp::mbOK);
        return;
    }
    InserirPrazosPadrao();
    Q_PrazoPagamento.close();
    Q_PrazoPagamento.open();
}
