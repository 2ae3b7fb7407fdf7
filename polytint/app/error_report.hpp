#pragma once
// The general error report: the text shown for an error that no command handled itself.
#include <QString>
#include <exception>
#include <string>

class QObject;

namespace polytint {

// "Unexpected exception from object "NAME(CLASS)":(KIND)MESSAGE", an empty line and the choice between
// going on and ending the program. Without an object the object part is "Unknown"; without an error
// the error part is "Error message not specified".
QString UnexpectedErrorText(const QObject* source, const std::exception* error);
// The same for an error known by its kind's name and its message.
QString UnexpectedErrorText(const QObject* source, const QString& kind, const std::string& message);

// The kind a file that could not be written is reported as.
inline const QString kWriteErrorName = QStringLiteral("polytint::WriteError");

// The readable type name of an exception ("std::runtime_error", "std::bad_alloc").
QString ExceptionTypeName(const std::exception& error);

} // namespace polytint
