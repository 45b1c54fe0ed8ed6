#pragma once
#include "platform/report/ReportProgress.h"

#include <QElapsedTimer>
#include <QString>

// The progress of a batch run for a person watching it: one line on standard
// error, rewritten in place, with the rows read and the page being laid out.
// Only when standard error is a terminal; a log file or a pipe gets nothing.
// A batch run is never cancelled from here (Ctrl-C ends the process).
class ProgressoBatch : public trep::ReportProgress {
public:
    // Writes to the file descriptor `fd` if it is a terminal.
    explicit ProgressoBatch(int fd);
    // Ends the line, if one was written.
    ~ProgressoBatch() override;
    ProgressoBatch(const ProgressoBatch&) = delete;
    ProgressoBatch& operator=(const ProgressoBatch&) = delete;

    // Whether anything will be written.
    bool active() const { return m_fd >= 0; }

    void rowsRead(int count) override;
    void pageStarted(int page) override;
    bool cancelRequested() override { return false; }

private:
    void show(bool force);

    int m_fd = -1;
    int m_rows = 0;
    int m_pages = 0;
    bool m_written = false;
    QElapsedTimer m_lastShown;
};
