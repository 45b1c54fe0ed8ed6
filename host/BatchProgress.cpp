#include "BatchProgress.h"

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

namespace {

// A terminal is not repainted more often than this.
constexpr int kShowEveryMs = 100;

// Progress is a courtesy: a write that fails or is cut short is dropped.
void writeAll(int fd, const QByteArray& text)
{
    const char* p = text.constData();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= n;
    }
}

} // namespace

ProgressoBatch::ProgressoBatch(int fd)
{
    if (::isatty(fd) == 1)
        m_fd = fd;
}

ProgressoBatch::~ProgressoBatch()
{
    if (m_written) {
        show(true);
        writeAll(m_fd, QByteArrayLiteral("\n"));
    }
}

void ProgressoBatch::rowsRead(int count)
{
    m_rows += count;
    show(false);
}

void ProgressoBatch::pageStarted(int page)
{
    m_pages = page;
    show(false);
}

void ProgressoBatch::show(bool force)
{
    if (m_fd < 0)
        return;
    if (!force && m_written && m_lastShown.isValid() && m_lastShown.elapsed() < kShowEveryMs)
        return;
    const QString text = m_pages == 0
        ? QStringLiteral("rmbatch: reading data: %1 rows read").arg(m_rows)
        : QStringLiteral("rmbatch: laying out page %1 (%2 rows read)").arg(m_pages).arg(m_rows);
    // Back to the start of the line, the text, the rest of the line cleared.
    writeAll(m_fd, "\r" + text.toUtf8() + "\033[K");
    m_written = true;
    m_lastShown.start();
}
