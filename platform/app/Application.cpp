#include "platform/app/Application.h"

#include "platform/app/Dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace tapp {

QString messageOf(const std::exception& e)
{
    if (auto* err = dynamic_cast<const Error*>(&e))
        return err->message();
    return QString::fromUtf8(e.what());
}

Application& Application::instance()
{
    static Application* app = new Application;  // lives as long as the process
    return *app;
}

QWidget* Application::applicationWindow()
{
    if (m_window.isNull()) {
        m_window = new QWidget;
        m_window->setObjectName(QStringLiteral("ApplicationWindow"));
        m_window->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return m_window;
}

void Application::processMessages()
{
    QCoreApplication::processEvents();
}

void Application::showPlainError(const QString& text) noexcept
{
    try {
        Dialogs::instance().messageDlg(text, MsgType::Error, mbOK);
    } catch (...) {
        // Nothing more can be shown; the host must not see the failure.
    }
}

void Application::handleException(QObject* sender, std::exception_ptr error) noexcept
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort&) {
        return;
    } catch (const std::exception& e) {
        text = messageOf(e);
        if (m_handler && !m_inHandler) {
            m_inHandler = true;
            try {
                m_handler(sender, e);
                m_inHandler = false;
                return;
            } catch (const SilentAbort&) {
                m_inHandler = false;
                return;
            } catch (...) {
                // The handler's own work failed (for example the database is
                // gone): the user still gets the original text below.
            }
            m_inHandler = false;
        }
    } catch (...) {
        text = QStringLiteral("Unknown error");
    }
    showPlainError(text);
}

HourglassCursor::HourglassCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

HourglassCursor::~HourglassCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace tapp
