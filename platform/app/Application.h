#pragma once
#include "platform/app/Error.h"

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>

class QWidget;

namespace tapp {

// The module's application object: owner of the module-wide windows, holder of
// the exception handler, and the guard every event handler runs through so that
// no exception crosses a Qt event loop or an exported function.
class Application : public QObject {
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(QObject* sender, const std::exception& e)>;

    static Application& instance();

    // The hidden application window; created on the first call.
    QWidget* applicationWindow();
    bool hasApplicationWindow() const { return !m_window.isNull(); }

    void setOnException(ExceptionHandler handler) { m_handler = std::move(handler); }
    void clearOnException() { m_handler = nullptr; }
    bool hasExceptionHandler() const { return static_cast<bool>(m_handler); }

    // Shows an exception the way the module does: the silent abort says nothing;
    // otherwise the installed handler, or the default error box before one is
    // installed. Never throws.
    void handleException(QObject* sender, std::exception_ptr error) noexcept;

    // Runs f; whatever it throws is handled here. Returns false when it threw.
    template <class F>
    bool guard(QObject* sender, F&& f) noexcept
    {
        try {
            f();
            return true;
        } catch (...) {
            handleException(sender, std::current_exception());
            return false;
        }
    }

    // Lets the event loop handle what is pending.
    void processMessages();

private:
    Application() = default;
    void showPlainError(const QString& text) noexcept;

    QPointer<QWidget> m_window;
    ExceptionHandler m_handler;
    bool m_inHandler = false;
};

// Convenience for slots: tapp::guarded(this, [&] { ... });
template <class F>
bool guarded(QObject* sender, F&& f) noexcept
{
    return Application::instance().guard(sender, std::forward<F>(f));
}

// The hourglass cursor for the lifetime of the object, restored in every case.
class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

} // namespace tapp
