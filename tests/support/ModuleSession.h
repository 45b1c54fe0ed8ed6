#pragma once
#include <QStringList>

#include <memory>

class TF_PesquisaGlobal5;

namespace testsupport {

// The module started for one test as the host starts it: no settings file
// (the connection comes from RMREPORT_DB_FILE or RMREPORT_DB_URL, set before),
// the shared lookup window made when the host gave none, and the message of
// every exception a slot lets out added to `errors`. Ends the module when it
// goes, after the windows that use it.
class ModuleSession {
public:
    explicit ModuleSession(QStringList& errors);
    ~ModuleSession();
    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;

private:
    std::unique_ptr<TF_PesquisaGlobal5> m_lookup;
};

} // namespace testsupport
