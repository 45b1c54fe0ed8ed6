/*
 * Records the SQL text of what runs on one connection through SQLite's trace hook. The constructor
 * takes the raw handle from the Qt driver and registers note() with this object as context;
 * changesTo() then filters the collected list. The destructor unhooks through the same handle, so
 * the connection must still be open at that point.
 */
#include "support/SqliteTrail.h"

#include <QSqlDriver>
#include <QVariant>

#include <dlfcn.h>
#include <sqlite3.h>

#include <stdexcept>

namespace testsupport {

namespace {

// The tests do not link SQLite themselves; the process has it loaded (the
// database layer uses it), so its trace entry point is looked up there.
using TraceFn = int (*)(sqlite3*, unsigned, int (*)(unsigned, void*, void*, void*), void*);

TraceFn traceFunction()
{
    auto fn = reinterpret_cast<TraceFn>(dlsym(RTLD_DEFAULT, "sqlite3_trace_v2"));
    if (!fn)
        throw std::runtime_error("sqlite3_trace_v2 not loaded");
    return fn;
}

} // namespace

SqliteTrail::SqliteTrail(QSqlDatabase connection)
{
    const QVariant v = connection.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("not an SQLite connection");
    // The variant stores the pointer itself, so constData() gives the address of a sqlite3*, hence
    // the extra dereference.
    m_handle = *static_cast<sqlite3* const*>(v.constData());
    traceFunction()(m_handle, SQLITE_TRACE_STMT, &SqliteTrail::note, this);
}

SqliteTrail::~SqliteTrail()
{
    traceFunction()(m_handle, 0, nullptr, nullptr);
}

int SqliteTrail::note(unsigned, void* self, void*, void* sql)
{
    // Trimming and collapsing whitespace lets changesTo() test the first word even when the SQL
    // began with a line break.
    static_cast<SqliteTrail*>(self)->m_statements << QString::fromUtf8(static_cast<const char*>(sql)).simplified();
    return 0;
}

QStringList SqliteTrail::changesTo(const QString& table) const
{
    QStringList out;
    for (const QString& s : m_statements) {
        const bool change = s.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive)
            || s.startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive);
        if (change && s.contains(table, Qt::CaseInsensitive))
            out << s;
    }
    return out;
}

} // namespace testsupport
