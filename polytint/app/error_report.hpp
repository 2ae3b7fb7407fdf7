#pragma once
// The general error report: the text shown for an error that no command handled itself.
#include <QString>
#include <exception>

class QObject;

namespace polytint {

// "Unexpected exception from object "NAME(CLASS)":(KIND)MESSAGE", an empty line and the choice between
// going on and ending the program. Without an object the object part is "Unknown"; without an error
// the error part is "Error message not specified".
QString UnexpectedErrorText(const QObject* source, const std::exception* error);

// The readable type name of an error ("std::runtime_error", "polytint::WriteError").
QString ErrorKind(const std::exception& error);

} // namespace polytint
