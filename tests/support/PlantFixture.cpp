#include "support/PlantFixture.h"

#include "main/TestMain.h"
#include "plantdb/PlantDb.h"
#include "platform/db/DatabaseError.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace testsupport {

namespace {
std::atomic<int> g_counter{0};
}

PlantFixture::PlantFixture(const QString& stem)
{
    m_file = QDir(testmain::scratchDir()).filePath(QStringLiteral("%1%2.db").arg(stem).arg(++g_counter));
    plantdb::createSqlite(m_file);
    m_database = std::make_unique<tdb::Database>(QStringLiteral("Data_Base"));
    tdb::ConnectionSettings settings;
    settings.backend = QStringLiteral("sqlite");
    settings.file = m_file;
    settings.user = QStringLiteral("TESTE");
    m_database->setConnectionSettings(settings);
}

PlantFixture::~PlantFixture() = default;

void PlantFixture::exec(const QString& sql)
{
    QSqlQuery q(m_database->connection());
    if (!q.exec(sql))
        throw tdb::DatabaseError(q.lastError().text() + QStringLiteral(" in: ") + sql);
}

void PlantFixture::exec(const QStringList& statements)
{
    for (const QString& s : statements)
        exec(s);
}

} // namespace testsupport
