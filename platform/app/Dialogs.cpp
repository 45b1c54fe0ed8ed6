/*
 * Opens message boxes, print and save dialogs and modal dialogs, and records each as a
 * DialogRequest in m_history beforehand. When a responder is installed, message, print and save
 * requests go through answer() and no window opens; showModal() records its dialog but still runs
 * it. Captions and dates follow m_language. The save path starts in a folder from RecentFolders
 * and reports the chosen name back to it. ScriptedDialogs installs a responder for the length of a
 * scope.
 */
#include "platform/app/Dialogs.h"

#include "platform/app/RecentFolders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "platform/lang/QtTranslations.h"

namespace tapp {

namespace {

QMessageBox::Icon iconOf(MsgType type)
{
    switch (type) {
    case MsgType::Warning: return QMessageBox::Warning;
    case MsgType::Error: return QMessageBox::Critical;
    case MsgType::Information: return QMessageBox::Information;
    case MsgType::Confirmation: return QMessageBox::Question;
    case MsgType::Custom: return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

// Buttons are added in this order whatever the caller's flags, and messageDlg() makes the first
// one the default: for No and Cancel that is No.
const MsgButton kButtonOrder[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore};

QMessageBox::ButtonRole roleOf(MsgButton b)
{
    switch (b) {
    case mbYes: return QMessageBox::YesRole;
    case mbNo: return QMessageBox::NoRole;
    case mbOK: return QMessageBox::AcceptRole;
    case mbCancel: return QMessageBox::RejectRole;
    case mbAbort: return QMessageBox::DestructiveRole;
    default: return QMessageBox::ActionRole;
    }
}

// The save dialog writes a file's date as the system's locale does (English
// month names on a plain system); the clerk reads it in the module's.
class LocalDates : public QIdentityProxyModel {
public:
    LocalDates(const QLocale& locale, QObject* parent) : QIdentityProxyModel(parent), m_locale(locale) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Column 3 is the modification date in Qt's file system model. The index belongs to this
        // proxy, so it is mapped to the source before the file is looked up.
        if (files && role == Qt::DisplayRole && index.column() == 3)
            return m_locale.toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }

private:
    QLocale m_locale;
};

// The window a box belongs to, so that it opens centred over it: the modal
// window in front, else the active one, else (a box raised right after a
// progress window closed, when no window is active) the last visible modal
// window, else the last visible window.
QWidget* ownerWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* visible = nullptr;
    QWidget* modal = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Top-level widgets include popups and tool tips, which must not own a box, so only plain
        // windows and dialogs count.
        const Qt::WindowType kind = w->windowType();
        if (!w->isVisible() || (kind != Qt::Window && kind != Qt::Dialog))
            continue;
        visible = w;
        if (w->isModal())
            modal = w;
    }
    // Null when nothing is visible; the box then has no parent.
    return modal ? modal : visible;
}

// The detail view's date column as wide as a date and time in the locale
// ("18/12/2026 07:52"), and the dialog wide enough for every column.
void showWholeDates(QFileDialog& dialog, const QLocale& locale)
{
    // Found by the object name Qt's own dialog gives its detail view; without such a child there
    // is nothing to widen.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    // Day, month, hour and minute all have two digits, so shorter dates fit in the measured width
    // too.
    const QString widest = locale.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
    const int date = view->fontMetrics().horizontalAdvance(widest) + 4 * view->fontMetrics().averageCharWidth();
    // The header's minimum is lowered to the date width if it was larger, and otherwise stays. The
    // next line only widens the column.
    view->header()->setMinimumSectionSize(std::min(view->header()->minimumSectionSize(), date));
    view->setColumnWidth(3, std::max(view->columnWidth(3), date));
    int total = 0;
    for (int c = 0; c < 4; ++c)
        total += view->columnWidth(c);
    // Four columns totalling 600 pixels ask for a width of 860. A dialog that is already wider
    // keeps its width.
    dialog.resize(std::max(dialog.width(), total + 260), dialog.height());
}

} // namespace

Dialogs& Dialogs::instance()
{
    static Dialogs dialogs;
    return dialogs;
}

// Call only with a responder set, since calling an empty std::function throws. The request is
// recorded first, so it stays in the history even if the responder throws.
int Dialogs::answer(const DialogRequest& request)
{
    m_history.push_back(request);
    return m_responder(request);
}

int Dialogs::messageDlg(const QString& text, MsgType type, MsgButtons buttons, const QString& caption)
{
    DialogRequest request;
    request.kind = DialogRequest::Message;
    request.type = type;
    request.text = text;
    request.buttons = buttons;
    request.caption = caption.isEmpty() ? typeCaption(type) : caption;
    if (m_responder)
        return answer(request);
    m_history.push_back(request);

    QMessageBox box(iconOf(type), request.caption, text, QMessageBox::NoButton, ownerWindow());
    std::vector<std::pair<QAbstractButton*, MsgButton>> added;
    for (MsgButton b : kButtonOrder) {
        if (buttons.testFlag(b))
            added.emplace_back(box.addButton(buttonCaption(b), roleOf(b)), b);
    }
    // The default button and the final return both read the first entry, so an empty button set
    // gets an OK.
    if (added.empty())
        added.emplace_back(box.addButton(buttonCaption(mbOK), QMessageBox::AcceptRole), mbOK);
    box.setDefaultButton(qobject_cast<QPushButton*>(added.front().first));
    box.exec();
    // The buttons are custom ones, so the result of exec() does not say which was pressed; the
    // clicked pointer is looked up instead.
    for (const auto& [button, value] : added) {
        if (box.clickedButton() == button)
            return value;
    }
    // Closed with Esc or the close box: the cancelling button if there is one.
    if (buttons.testFlag(mbCancel))
        return mbCancel;
    if (buttons.testFlag(mbNo))
        return mbNo;
    // With neither Cancel nor No the first button counts as the answer, so a box with only OK
    // returns mbOK.
    return added.front().second;
}

bool Dialogs::printDialog(QPrinter& printer, QWidget* parent, int minPage, int maxPage)
{
    DialogRequest request;
    request.kind = DialogRequest::Print;
    // The file the dialog offers for printing to a file: the printer's own or,
    // without one, the document name with the PDF suffix, as Qt's dialog does.
    request.text = printer.outputFileName();
    // A document named "Labels" is offered as "Labels.pdf"; without a document name the text stays
    // empty.
    if (request.text.isEmpty() && !printer.docName().isEmpty())
        request.text = printer.docName() + QStringLiteral(".pdf");
    // A scripted answer only accepts or refuses; this branch writes no settings to the printer.
    if (m_responder)
        return answer(request) == mbOK;
    m_history.push_back(request);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(minPage, maxPage);
    return dialog.exec() == QDialog::Accepted;
}

QString Dialogs::saveFileName(QWidget* parent, const QString& defaultSuffix, const QString& proposed,
                              const QStringList& filters)
{
    DialogRequest request;
    request.kind = DialogRequest::SaveFile;
    request.text = proposed;
    request.filters = filters;
    request.folder = RecentFolders::folder(defaultSuffix);
    if (m_responder) {
        int rc = answer(request);
        // The prepared name serves one request: it is cleared even after a refusal, so it cannot
        // reach a later save. An mbOK with no name prepared returns an empty string, as a cancel
        // does.
        QString name = rc == mbOK ? m_nextSaveName : QString();
        m_nextSaveName.clear();
        if (!name.isEmpty())
            RecentFolders::remember(name);
        return name;
    }
    m_history.push_back(request);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // An existing file can be returned without a question, so asking about an overwrite is up to
    // the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // The dialog is the proxy's parent and deletes it.
    dialog.setProxyModel(new LocalDates(tlang::localeOf(m_language), &dialog));
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    // Follows setDirectory() because a proposed name with an absolute path moves the dialog to
    // that path's folder, which should win.
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    // Again once shown: the dialog lays its view out anew when it opens.
    const QLocale locale = tlang::localeOf(m_language);
    showWholeDates(dialog, locale);
    // Fires inside the event loop that exec() starts. With the dialog as context the call is
    // dropped if the dialog is gone, so the captured reference stays valid.
    QTimer::singleShot(0, &dialog, [&dialog, locale] { showWholeDates(dialog, locale); });
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
            // "Tipo (*.ext)": the name being typed follows the chosen type.
            const QRegularExpression extensao(QStringLiteral("\\*\\.(\\w+)"));
            // Takes the first extension only: "Images (*.png *.jpg)" gives png. "All (*)" gives
            // nothing, and then the name and suffix stay as they are.
            const QString nova = extensao.match(filter).captured(1);
            if (nova.isEmpty())
                return;
            dialog.setDefaultSuffix(nova);
            const QStringList escolhidos = dialog.selectedFiles();
            if (!escolhidos.isEmpty()) {
                const QFileInfo atual(escolhidos.first());
                // Only the last extension is exchanged: with csv chosen, report.v2.pdf becomes
                // report.v2.csv.
                dialog.selectFile(atual.completeBaseName() + QLatin1Char('.') + nova);
            }
        });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().first();
    RecentFolders::remember(chosen);
    return chosen;
}

int Dialogs::showModal(QDialog& dialog)
{
    DialogRequest request;
    request.kind = DialogRequest::Modal;
    request.objectName = dialog.objectName();
    request.caption = dialog.windowTitle();
    // The responder is not consulted here, so a scripted run must close the dialog by other means
    // or exec() keeps waiting.
    m_history.push_back(request);
    return dialog.exec();
}

void Dialogs::setResponder(Responder responder) { m_responder = std::move(responder); }
void Dialogs::clearResponder() { m_responder = nullptr; }

QString Dialogs::typeCaption(MsgType type) const
{
    // One text per language: 1 Portuguese, 2 Spanish, 3 English.
    const auto in = [this](const char* pt, const char* es, const char* en) {
        // Values other than 2 and 3 fall back to Portuguese.
        return QString::fromUtf8(m_language == 2 ? es : m_language == 3 ? en : pt);
    };
    switch (type) {
    case MsgType::Warning: return in("Aviso", "Advertencia", "Warning");
    case MsgType::Error: return in("Erro", "Error", "Error");
    case MsgType::Information: return in("Informação", "Información", "Information");
    case MsgType::Confirmation: return in("Confirmação", "Confirmación", "Confirm");
    // A custom box has no caption of its own, so its title is blank unless the caller passes one.
    case MsgType::Custom: return QString();
    }
    return QString();
}

QString Dialogs::buttonCaption(MsgButton button) const
{
    const auto in = [this](const char* pt, const char* es, const char* en) {
        return QString::fromUtf8(m_language == 2 ? es : m_language == 3 ? en : pt);
    };
    switch (button) {
    case mbYes: return in("&Sim", "&Sí", "&Yes");
    case mbNo: return in("&Não", "&No", "&No");
    case mbOK: return in("OK", "Aceptar", "OK");
    case mbCancel: return in("Cancelar", "Cancelar", "Cancel");
    case mbAbort: return in("&Abortar", "&Abortar", "&Abort");
    case mbRetry: return in("&Repetir", "&Reintentar", "&Retry");
    case mbIgnore: return in("&Ignorar", "&Ignorar", "&Ignore");
    default: return QString();
    }
}

ScriptedDialogs::ScriptedDialogs(Dialogs::Responder responder)
{
    // Earlier requests are dropped, so the history holds only what happens from here on; it can
    // still be read after the object is gone.
    Dialogs::instance().clearHistory();
    Dialogs::instance().setResponder(std::move(responder));
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Clears the responder instead of restoring a former one, so these objects must not be nested:
    // the inner one's end would leave the outer scope opening real dialogs.
    Dialogs::instance().clearResponder();
}

} // namespace tapp
