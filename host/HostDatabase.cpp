#include "HostDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/Query.h"

HostDatabase::HostDatabase() : m_db(std::make_unique<tdb::Database>(QStringLiteral("HostDatabase"))) {}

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
    tdb::Query q(QStringLiteral("HostDatabase"));
    q.setSql(m_db->dialect().procedure(QStringLiteral("TALVO.PKG_TALVO.SET_EMPRESA"), {QStringLiteral(":empresa")}));
    q.setParam(QStringLiteral("empresa"), company);
    q.execSql();
}

void HostDatabase::writeHostParameters(int language, const QStringList& extra)
{
    tdb::Query q(QStringLiteral("HostDatabase"));
    q.setSql(QStringLiteral("insert into talvo.talvo_session (name, c_value, n_value) values (:name, :value, :ordem)"));
    QStringList rows{QStringLiteral("LANGUAGE=%1").arg(language)};
    rows << extra;
    int order = 0;
    for (const QString& row : rows) {
        const int eq = row.indexOf(QLatin1Char('='));
        q.setParam(QStringLiteral("name"), QStringLiteral("*BDE*") + row.left(eq));
        q.setParam(QStringLiteral("value"), row.mid(eq + 1));
        q.setParam(QStringLiteral("ordem"), ++order);
        q.execSql();
    }
}
