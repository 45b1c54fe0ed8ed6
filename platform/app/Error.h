#pragma once
#include <QString>

#include <exception>
#include <string>

namespace tapp {

// Base of the module's exceptions: carries the message as the user-visible text.
class Error : public std::exception {
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// The silent abort: ends the current action without any message. The guard of
// the application object swallows it.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort() { throw SilentAbort(); }

// The message of any exception, as the error window shows it.
QString messageOf(const std::exception& e);

} // namespace tapp
