#pragma once
#include <QString>

#include <stdexcept>

namespace plantdb {

// A failure while building or filling the plant database; the message names
// the statement or file that failed and the database's own text.
class PlantDbError : public std::runtime_error {
public:
    explicit PlantDbError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

} // namespace plantdb
