#pragma once
#include "platform/report/ReportProgress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// The feedback of a report run in a window: the wait cursor at once and, when
// the run lasts longer than ShowAfterMs, a progress dialog over the window
// with the rows read, the pages laid out and a Cancel button. Cancel makes the
// next poll throw trep::ReportCancelled (a silent abort). The dialog goes and
// the cursor comes back with finish() or the destructor, also when the run
// fails or is cancelled.
class TProgressoRelatorio : public trep::ReportProgress {
public:
    static constexpr int ShowAfterMs = 500;

    // `language` as the module's dispatcher numbers it: 1 Portuguese,
    // 2 Spanish, 3 English (Portuguese for any other).
    explicit TProgressoRelatorio(QWidget* owner, int language = 1, int showAfterMs = ShowAfterMs);
    ~TProgressoRelatorio() override;
    TProgressoRelatorio(const TProgressoRelatorio&) = delete;
    TProgressoRelatorio& operator=(const TProgressoRelatorio&) = delete;

    void rowsRead(int count) override;
    void pageStarted(int page) override;
    // Once the dialog shows, lets pending events through (a click on Cancel,
    // repaints) at every poll.
    bool cancelRequested() override;

    // Closes the dialog and restores the cursor; the object then stays quiet.
    void finish();

    int rows() const { return m_rows; }
    int pages() const { return m_pages; }
    // The dialog once shown (null before and after).
    QProgressDialog* dialog() const;
    QString labelText() const;

private:
    void show();

    QPointer<QWidget> m_owner;
    int m_language;
    int m_showAfterMs;
    QElapsedTimer m_started;
    QPointer<QProgressDialog> m_dialog;  // a child of the owner
    bool m_shown = false;
    bool m_cursor = false;
    bool m_finished = false;
    bool m_cancelled = false;
    int m_rows = 0;
    int m_pages = 0;
};
