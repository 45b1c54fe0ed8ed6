#pragma once
#include "platform/app/Error.h"

namespace tdb {

// An error raised by the database or by the database layer; the message is the
// database's own text, which the error window translates for the user.
class DatabaseError : public tapp::Error {
public:
    using tapp::Error::Error;
};

// The server went away while a statement ran; the next statement connects
// again (see Handle).
class ConnectionLostError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

} // namespace tdb
