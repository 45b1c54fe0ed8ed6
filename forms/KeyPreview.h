#pragma once
#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

// Lets a window see every key press before the control that has the focus, as
// a window with key preview does. The handler returns true to consume the key;
// otherwise the control receives it as usual. A handler that throws consumes
// the key, and the exception goes to the application object's handler.
class TKeyPreview : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QWidget* target, QKeyEvent* event)>;

    TKeyPreview(QWidget* window, Handler handler);
    ~TKeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    Handler m_handler;
};
