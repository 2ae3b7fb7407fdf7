/*
 * Builds the text of the message shown for an unexpected exception. It names the object the
 * exception came from and the exception's type and message, then asks whether to continue or
 * terminate.
 */
#include "error_report.hpp"

#include <QObject>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace polytint {

QString ExceptionTypeName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so std::free releases it. When demangling fails,
    // status is nonzero and the mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

namespace {

QString ReportText(const QObject* source, const QString& what) {
    QString object = "Unknown";
    // The object appears as "objectName(ClassName)", and as "Unknown" when there is no source.
    if (source)
        object = source->objectName() + "(" + QString::fromLatin1(source->metaObject()->className()) + ")";
    return "Unexpected exception from object \"" + object + "\":" + what +
           "\r\n\r\nSelect: OK to continue or CANCEL to terminate application\r\n"
           "(if terminating application, any unsaved data will be lost)";
}

} // namespace

QString UnexpectedErrorText(const QObject* source, const std::exception* error) {
    if (!error) return ReportText(source, "Error message not specified");
    return UnexpectedErrorText(source, ExceptionTypeName(*error), error->what());
}

QString UnexpectedErrorText(const QObject* source, const QString& kind, const std::string& message) {
    // The kind goes in parentheses straight before the message, as in "(std::runtime_error)disk
    // full".
    return ReportText(source, "(" + kind + ")" + QString::fromStdString(message));
}

} // namespace polytint
