#pragma once
#include <QFlags>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;
class QDialog;
class QPrinter;

namespace tapp {

enum class MsgType { Warning, Error, Information, Confirmation, Custom };

enum MsgButton {
    mbNone = 0, mbYes = 0x1, mbNo = 0x2, mbOK = 0x4, mbCancel = 0x8,
    mbAbort = 0x10, mbRetry = 0x20, mbIgnore = 0x40
};
Q_DECLARE_FLAGS(MsgButtons, MsgButton)

// What a dialog asked; tests read these to assert type, text and buttons.
struct DialogRequest {
    enum Kind { Message, Print, SaveFile, Modal };
    Kind kind = Message;
    MsgType type = MsgType::Information;
    QString caption;
    QString text;
    MsgButtons buttons;
    QString objectName;  // for Modal: the window shown
    QStringList filters; // for SaveFile: the file types offered, the first chosen
    QString folder;      // for SaveFile: where the dialog opens (the last folder of the kind), empty: the working folder
};

// The one service every message box, confirmation, print dialog, save dialog
// and modal show of the module goes through. With a responder installed (tests,
// headless runs) no real dialog opens: the responder answers.
class Dialogs {
public:
    using Responder = std::function<int(const DialogRequest&)>;

    static Dialogs& instance();

    // Returns the button pressed (one MsgButton value).
    int messageDlg(const QString& text, MsgType type, MsgButtons buttons, const QString& caption = QString());
    // Shows the printer dialog over printer; true when the user accepted.
    bool printDialog(QPrinter& printer, QWidget* parent = nullptr, int minPage = 1, int maxPage = 1);
    // Asks for a file name to save; empty when cancelled. `filters` are file
    // types ("Planilha (*.xlsx)"), the first one chosen; choosing another one
    // gives the proposed name and the default suffix that type's extension.
    // The dialog opens in the folder where the last file of the default
    // suffix's kind was saved (RecentFolders), and remembers the chosen one.
    QString saveFileName(QWidget* parent, const QString& defaultSuffix, const QString& proposed = QString(),
                         const QStringList& filters = QStringList());
    // Shows a window modally; returns its result code.
    int showModal(QDialog& dialog);

    void setResponder(Responder responder);
    void clearResponder();
    bool hasResponder() const { return static_cast<bool>(m_responder); }
    const std::vector<DialogRequest>& history() const { return m_history; }
    void clearHistory() { m_history.clear(); }

    // Captions of the standard message dialogs, per language (1 pt, 2 es, 3 en).
    void setLanguage(int language) { m_language = language; }
    QString typeCaption(MsgType type) const;
    QString buttonCaption(MsgButton button) const;

    // Set by the save-file responder for SaveFile requests.
    void setNextSaveFileName(const QString& name) { m_nextSaveName = name; }

private:
    Dialogs() = default;
    int answer(const DialogRequest& request);

    Responder m_responder;
    std::vector<DialogRequest> m_history;
    int m_language = 1;
    QString m_nextSaveName;
};

// RAII: installs a responder for a scope and restores the previous state.
class ScriptedDialogs {
public:
    explicit ScriptedDialogs(Dialogs::Responder responder);
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;
};

} // namespace tapp

Q_DECLARE_OPERATORS_FOR_FLAGS(tapp::MsgButtons)
