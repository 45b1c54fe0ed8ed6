#pragma once
#include <QString>

#include <stdexcept>

namespace txlsx {

// Every failure of the worksheet writer: a bad sheet, cell or name at the call
// that passed it, or a file that could not be written at save.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace txlsx
