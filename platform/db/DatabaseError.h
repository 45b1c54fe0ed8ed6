#pragma once
#include "platform/app/Error.h"

namespace tdb {

// An error raised by the database or by the database layer; the message is the
// database's own text, which the error window translates for the user.
class DatabaseError : public tapp::Error {
public:
    using tapp::Error::Error;
};

} // namespace tdb
