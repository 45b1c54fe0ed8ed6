#include "HostDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

namespace {
// Queries find their database by name: each host connection of the process
// (one in the host program, several in tests) gets its own.
QString nomeUnico()
{
    static int contador = 0;
    return ++contador == 1 ? QStringLiteral("HostDatabase") : QStringLiteral("HostDatabase%1").arg(contador);
}
} // namespace

HostDatabase::HostDatabase() : m_db(std::make_unique<tdb::Database>(nomeUnico())) {}

HostDatabase::~HostDatabase() = default;

void HostDatabase::open(const tdb::ConnectionSettings& settings)
{
    m_db->setConnectionSettings(settings);
    m_db->open();
}

tdb::Handle* HostDatabase::handle() const
{
    return m_db->handle();
}

void HostDatabase::setCompany(int company)
{
    tdb::Query q(m_db->databaseName());
    q.setSql(m_db->dialect().procedure(QStringLiteral("TALVO.PKG_TALVO.SET_EMPRESA"), {QStringLiteral(":empresa")}));
    q.setParam(QStringLiteral("empresa"), company);
    q.execSql();
}

void HostDatabase::writeHostParameters(int language, const QStringList& extra)
{
    QStringList rows{QStringLiteral("LANGUAGE=%1").arg(language)};
    rows << extra;
    // A standby takes no writes: the lines travel on the connection itself.
    if (m_db->readOnlyServer()) {
        m_db->handle()->hostParameters = rows;
        return;
    }
    tdb::Query q(m_db->databaseName());
    // The rows are this connection's own (the dialect keeps them apart).
    q.setSql(QStringLiteral("insert into talvo.talvo_session (name, c_value, n_value) values (:name, :value, :ordem)"));
    int order = 0;
    for (const QString& row : rows) {
        const int eq = row.indexOf(QLatin1Char('='));
        q.setParam(QStringLiteral("name"), QStringLiteral("*BDE*") + row.left(eq));
        q.setParam(QStringLiteral("value"), row.mid(eq + 1));
        q.setParam(QStringLiteral("ordem"), ++order);
        q.execSql();
    }
}
