#pragma once
#include "platform/app/Error.h"

namespace trep {

// A fault of a report definition or of its output (unknown field, unwritable
// file): travels to the application's error handler like every module error.
class ReportError : public tapp::Error {
public:
    using tapp::Error::Error;
};

} // namespace trep
