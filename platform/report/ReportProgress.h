#pragma once
#include "platform/app/Error.h"

namespace trep {

// Ends a report run that its user stopped: no document, no output, no message.
// It is a silent abort, so the application's guard swallows it.
class ReportCancelled : public tapp::SilentAbort {
public:
    const char* what() const noexcept override { return "Report cancelled"; }
};

// What a long report run tells whoever waits for it, and how that one stops
// it. The layout reports each page it starts; the code that reads the report's
// data reports rows as they arrive. Both then call checkCancelled(), which
// throws ReportCancelled once cancelRequested() says so. The engine knows no
// window: a window shows the figures and answers cancelRequested() from its
// Cancel button; a console prints them.
class ReportProgress {
public:
    virtual ~ReportProgress() = default;

    // `count` more rows of the report's data have been read.
    virtual void rowsRead(int count) = 0;
    // Page `page` (from 1) is being laid out.
    virtual void pageStarted(int page) = 0;
    // Polled between steps of the run.
    virtual bool cancelRequested() = 0;

    void checkCancelled()
    {
        if (cancelRequested())
            throw ReportCancelled();
    }
};

} // namespace trep
