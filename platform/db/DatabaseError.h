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
    explicit ConnectionLostError(const QString& message, const QString& sqlState = QString())
        : DatabaseError(message), m_sqlState(sqlState)
    {
    }
    // The server's code for why it ended the session ("40001" for a standby's
    // conflict with recovery), empty when the socket just closed.
    QString sqlState() const { return m_sqlState; }

private:
    QString m_sqlState;
};

} // namespace tdb
