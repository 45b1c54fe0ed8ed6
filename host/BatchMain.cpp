// The batch command: the reporting module's summary and analytical reports
// without windows, for schedulers. It runs the module's own data code.
#include "BatchOptions.h"
#include "BatchRun.h"

#include "platform/app/CommandLine.h"
#include "platform/app/OutputFile.h"

#include <QApplication>
#include <QTextStream>

namespace {

// --help goes to standard output like any other output: a failed write is an error.
int Ajuda(QTextStream& erros)
{
    try {
        tapp::OutputFile saida(QStringLiteral("-"));
        saida.write(AjudaBatch().toUtf8());
        saida.commit();
        return SaidaOk;
    } catch (const tapp::OutputFileError& e) {
        erros << "rmbatch: " << e.message() << Qt::endl;
        return SaidaErro;
    }
}

} // namespace

int main(int argc, char** argv)
{
    tapp::commandline::prepare();
    // Fonts and PDF output need a GUI application, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The arguments are ours alone: Qt would take -style, -reverse and the like.
    QStringList argumentos;
    QString erro;
    const bool legiveis = tapp::commandline::arguments(argc, argv, argumentos, erro);
    int argcQt = 1;
    QApplication app(argcQt, argv);
    QApplication::setApplicationName(QStringLiteral("rmbatch"));

    QTextStream erros(stderr);
    BatchOptions opcoes;
    if (!legiveis || !LerBatchOptions(argumentos, QDate::currentDate(), opcoes, erro)) {
        erros << "rmbatch: " << erro << Qt::endl << "Try rmbatch --help." << Qt::endl;
        return SaidaErro;
    }
    if (opcoes.ajuda)
        return Ajuda(erros);
    for (const QString& aviso : opcoes.avisos)
        erros << "rmbatch: warning: " << aviso << Qt::endl;
    return ExecutarBatch(opcoes, erros);
}
