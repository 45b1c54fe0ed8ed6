#include "BatchSaidas.h"

#include "plantdb/PlantDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

// One file as the system knows it: device and inode when it exists, else the
// path with its folder resolved.
struct Identidade {
    dev_t dispositivo = 0;
    ino_t inode = 0;
    QString caminho;

    bool operator==(const Identidade& o) const
    {
        return caminho.isEmpty() ? dispositivo == o.dispositivo && inode == o.inode : caminho == o.caminho;
    }
};

Identidade IdentidadeDe(const QString& arquivo)
{
    struct stat st {};
    const bool existe = arquivo == QLatin1String("-") ? ::fstat(STDOUT_FILENO, &st) == 0
                                                      : ::stat(QFile::encodeName(arquivo).constData(), &st) == 0;
    if (existe)
        return {st.st_dev, st.st_ino, QString()};
    const QFileInfo info(arquivo);
    const QString pasta = QFileInfo(info.absolutePath()).canonicalFilePath();
    return {0, 0, (pasta.isEmpty() ? info.absolutePath() : pasta) + QLatin1Char('/') + info.fileName()};
}

// What the run reads, with the words that name each file in a refusal.
std::vector<std::pair<QString, QString>> Lidos(const BatchOptions& o)
{
    std::vector<std::pair<QString, QString>> lidos;
    const QString ajustes = tdb::ConnectionSettings::settingsFilePath();
    if (QFileInfo::exists(ajustes))
        lidos.emplace_back(ajustes, QStringLiteral("the settings file"));
    if (o.conexao.isPostgres())
        return lidos;
    QStringList bancos{o.conexao.file};
    for (const QString& schema : plantdb::schemaNames())
        bancos << plantdb::schemaFile(o.conexao.file, schema);
    for (const QString& banco : bancos) {
        const QString papel = banco == o.conexao.file ? QStringLiteral("the plant database") : QStringLiteral("a schema file of the plant");
        lidos.emplace_back(banco, papel);
        for (const char* diario : {"-journal", "-wal", "-shm"}) {
            if (QFileInfo::exists(banco + QLatin1String(diario)))
                lidos.emplace_back(banco + QLatin1String(diario), QStringLiteral("a journal of the plant database"));
        }
    }
    return lidos;
}

} // namespace

bool ConferirSaidas(const BatchOptions& o, QString& erro)
{
    // Without any output option the JSON goes to standard output, which may
    // have been opened on a plant file (`>> plant.talvo.db`) too.
    const bool padrao = o.arquivoPdf.isEmpty() && o.arquivoXlsx.isEmpty() && o.arquivoJson.isEmpty();
    const std::pair<QString, QString> saidas[] = {{QStringLiteral("--pdf"), o.arquivoPdf},
                                                  {QStringLiteral("--xlsx"), o.arquivoXlsx},
                                                  {padrao ? QStringLiteral("standard output") : QStringLiteral("--json"),
                                                   padrao ? QStringLiteral("-") : o.arquivoJson}};
    const auto lidos = Lidos(o);
    std::vector<std::pair<QString, Identidade>> vistas;
    for (const auto& [opcao, arquivo] : saidas) {
        if (arquivo.isEmpty())
            continue;
        const Identidade id = IdentidadeDe(arquivo);
        for (const auto& [lido, papel] : lidos) {
            if (QFileInfo::exists(lido) && IdentidadeDe(lido) == id) {
                erro = QStringLiteral("%1: \"%2\" is %3 (%4), which this run reads; refusing to write over it")
                           .arg(opcao, arquivo, papel, lido);
                return false;
            }
        }
        for (const auto& [outra, vista] : vistas) {
            if (vista == id) {
                erro = QStringLiteral("%1 and %2 name the same file (\"%3\"); give each output a file of its own")
                           .arg(outra, opcao, arquivo);
                return false;
            }
        }
        vistas.emplace_back(opcao, id);
    }
    return true;
}
