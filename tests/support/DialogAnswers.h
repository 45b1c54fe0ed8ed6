#pragma once
#include "platform/app/Dialogs.h"

#include <QStringList>

#include <map>
#include <vector>

namespace testsupport {

// Answers every dialog while it lives, so that no real one opens: a message
// by its text from `answers` (OK when not listed), the print dialog with
// Cancel. Starts with an empty dialog history.
class DialogAnswers {
public:
    DialogAnswers();

    // The messages asked so far, and their texts.
    std::vector<tapp::DialogRequest> messages() const;
    QStringList texts() const;
    bool asked(tapp::DialogRequest::Kind kind) const;

    std::map<QString, int> answers;

private:
    tapp::ScriptedDialogs m_script;
};

} // namespace testsupport
