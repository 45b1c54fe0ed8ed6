/*
 * Answers dialogs from a script and lets a test ask afterwards which ones appeared. The script
 * lives as long as the object, while the queries filter the history kept by the shared Dialogs
 * instance.
 */
#include "support/DialogAnswers.h"

namespace testsupport {

using tapp::DialogRequest;

DialogAnswers::DialogAnswers()
    : m_script([this](const DialogRequest& r) {
          if (r.kind == DialogRequest::Print)
              return 0;
          // The map is searched at the time of the dialog, so answers added after construction
          // count too.
          const auto it = answers.find(r.text);
          return it == answers.end() ? int(tapp::mbOK) : it->second;
      })
{
    tapp::Dialogs::instance().clearHistory();
}

std::vector<DialogRequest> DialogAnswers::messages() const
{
    std::vector<DialogRequest> m;
    for (const DialogRequest& r : tapp::Dialogs::instance().history()) {
        if (r.kind == DialogRequest::Message)
            m.push_back(r);
    }
    return m;
}

QStringList DialogAnswers::texts() const
{
    QStringList t;
    for (const DialogRequest& r : messages())
        t << r.text;
    return t;
}

bool DialogAnswers::asked(DialogRequest::Kind kind) const
{
    for (const DialogRequest& r : tapp::Dialogs::instance().history()) {
        if (r.kind == kind)
            return true;
    }
    return false;
}

} // namespace testsupport
