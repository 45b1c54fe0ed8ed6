#include "forms/KeyPreview.h"

#include "platform/app/Application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TKeyPreview::TKeyPreview(QWidget* window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    // Keys go to the focused control first; only an application-wide filter
    // sees them before that control and its own filters.
    qApp->installEventFilter(this);
}

TKeyPreview::~TKeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TKeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_window || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    // An unaccepted key travels up to the parents; only its first delivery,
    // to the focused control (or the window itself without one), is previewed.
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.data();
    if (target != first || target->window() != m_window)
        return false;

    bool consumed = true;
    tapp::guarded(m_window, [&] { consumed = m_handler(target, static_cast<QKeyEvent*>(event)); });
    return consumed;
}
