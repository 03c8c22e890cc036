#pragma once

#include "platform/Error.h"

namespace qlk::report {

// Every failure of the report engine (a refused template, a data set that cannot
// be read, an output that cannot be opened) is one of these; its text is meant
// for the user and names the file involved.
class ReportError : public platform::Error {
public:
    using platform::Error::Error;
};

}  // namespace qlk::report
