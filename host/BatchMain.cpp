// The batch command: the reporting module's summary and analytical reports
// without windows, for schedulers. It runs the module's own data code.
#include "BatchOptions.h"
#include "BatchRun.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    // Fonts and PDF output need a GUI application, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rmbatch"));

    QTextStream saida(stdout);
    QTextStream erros(stderr);
    BatchOptions opcoes;
    QString erro;
    if (!LerBatchOptions(QApplication::arguments().mid(1), QDate::currentDate(), opcoes, erro)) {
        erros << "rmbatch: " << erro << Qt::endl << "Try rmbatch --help." << Qt::endl;
        return SaidaErro;
    }
    if (opcoes.ajuda) {
        saida << AjudaBatch();
        return SaidaOk;
    }
    return ExecutarBatch(opcoes, saida, erros);
}
