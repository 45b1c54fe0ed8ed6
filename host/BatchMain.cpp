// The batch command: the reporting module's summary and analytical reports
// without windows, for schedulers. It runs the module's own data code.
#include "BatchOptions.h"
#include "BatchRun.h"

#include "platform/app/CommandLine.h"
#include "platform/app/OutputFile.h"

#include <QApplication>
#include <QTextStream>

#include <memory>

namespace {

// --help and --version go to standard output like any other output: a
// failed write is an error.
int Mostrar(const QString& texto, QTextStream& erros)
{
    try {
        tapp::OutputFile saida(QStringLiteral("-"));
        saida.write(texto.toUtf8());
        saida.commit();
        return SaidaOk;
    } catch (const tapp::OutputFileError& e) {
        erros << "rmbatch: " << e.message() << Qt::endl;
        return SaidaErro;
    }
}

// A PDF needs fonts and a paint engine: the GUI application, never a
// display (an inherited display platform is not taken). JSON and workbooks
// are data alone: the core application loads no platform plug-in, and on its
// way out no font configuration (the GUI application's font database reads
// it when it is destroyed, used or not: tens of milliseconds of every run).
std::unique_ptr<QCoreApplication> Aplicacao(const BatchOptions& opcoes, int& argc, char** argv)
{
    if (opcoes.arquivoPdf.isEmpty())
        return std::make_unique<QCoreApplication>(argc, argv);
    tapp::commandline::useOffscreenPlatform();
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    tapp::commandline::prepare();
    // The arguments are ours alone: Qt would take -style, -reverse and the like.
    // They are read before the application exists: what it is depends on them.
    QStringList argumentos;
    QString erro;
    const bool legiveis = tapp::commandline::arguments(argc, argv, argumentos, erro);
    QTextStream erros(stderr);
    BatchOptions opcoes;
    if (!legiveis || !LerBatchOptions(argumentos, QDate::currentDate(), opcoes, erro)) {
        erros << "rmbatch: " << erro << Qt::endl << "Try rmbatch --help." << Qt::endl;
        return SaidaErro;
    }
    if (opcoes.ajuda)
        return Mostrar(AjudaBatch(), erros);
    if (opcoes.versao)
        return Mostrar(VersaoBatch(), erros);
    int argcQt = 1;
    const std::unique_ptr<QCoreApplication> app = Aplicacao(opcoes, argcQt, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rmbatch"));
    for (const QString& aviso : opcoes.avisos)
        erros << "rmbatch: warning: " << aviso << Qt::endl;
    return ExecutarBatch(opcoes, erros);
}
