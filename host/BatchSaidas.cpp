#include "BatchSaidas.h"

#include "platform/app/FilesInUse.h"
#include "platform/app/PathWalk.h"
#include "plantdb/PlantDb.h"


#include <unistd.h>

#include <utility>
#include <vector>

namespace {

// What the run reads: every output is checked against these now and again
// when it is written (see tapp::FilesInUse).
void RegistrarLidos(const BatchOptions& o)
{
    const QString ajustes = tdb::ConnectionSettings::settingsFilePath();
    if (!ajustes.isEmpty())
        tapp::FilesInUse::add(ajustes, QStringLiteral("the settings file"));
    if (o.conexao.isPostgres() || o.conexao.file.isEmpty())
        return;
    tapp::FilesInUse::addDatabase(o.conexao.file, QStringLiteral("the plant database"));
    for (const QString& schema : plantdb::schemaNames())
        tapp::FilesInUse::addDatabase(plantdb::schemaFile(o.conexao.file, schema), QStringLiteral("a schema file of the plant"));
}

// The file an output names, as the kernel would find it when it is opened;
// false with the reason when it names none.
bool Identificar(const QString& arquivo, tapp::FileIdentity& id, QString& porque)
{
    if (arquivo == QLatin1String("-")) {
        id = tapp::identityOfDescriptor(STDOUT_FILENO);
        return true;
    }
    tapp::WalkedPath caminho;
    if (!tapp::walkPath(arquivo, caminho, porque))
        return false;
    if (caminho.descriptor >= 0 && !tapp::FilesInUse::openAtStart(caminho.descriptor)) {
        porque = QStringLiteral("descriptor %1 was not open when the program started").arg(caminho.descriptor);
        return false;
    }
    id = tapp::identityOf(caminho);
    return true;
}

} // namespace

bool ConferirSaidas(const BatchOptions& o, QString& erro)
{
    RegistrarLidos(o);
    // Without any output option the JSON goes to standard output, which may
    // have been opened on a plant file (`>> plant.talvo.db`) too.
    const bool padrao = o.arquivoPdf.isEmpty() && o.arquivoXlsx.isEmpty() && o.arquivoJson.isEmpty();
    const std::pair<QString, QString> saidas[] = {{QStringLiteral("--pdf"), o.arquivoPdf},
                                                  {QStringLiteral("--xlsx"), o.arquivoXlsx},
                                                  {padrao ? QStringLiteral("standard output") : QStringLiteral("--json"),
                                                   padrao ? QStringLiteral("-") : o.arquivoJson}};
    std::vector<std::pair<QString, tapp::FileIdentity>> vistas;
    for (const auto& [opcao, arquivo] : saidas) {
        if (arquivo.isEmpty())
            continue;
        tapp::FileIdentity id;
        QString porque;
        if (!Identificar(arquivo, id, porque)) {
            erro = QStringLiteral("%1: cannot write \"%2\": %3").arg(opcao, arquivo, porque);
            return false;
        }
        const QString recusa = tapp::FilesInUse::refusal(id);
        if (!recusa.isEmpty()) {
            erro = QStringLiteral("%1: \"%2\": %3").arg(opcao, arquivo, recusa);
            return false;
        }
        for (const auto& [outra, vista] : vistas) {
            if (vista.sameFile(id)) {
                erro = QStringLiteral("%1 and %2 name the same file (\"%3\"); give each output a file of its own")
                           .arg(outra, opcao, arquivo);
                return false;
            }
        }
        vistas.emplace_back(opcao, id);
    }
    return true;
}
