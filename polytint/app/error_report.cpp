#include "error_report.hpp"

#include <QObject>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace polytint {

QString ErrorKind(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

QString UnexpectedErrorText(const QObject* source, const std::exception* error) {
    QString object = "Unknown";
    if (source)
        object = source->objectName() + "(" + QString::fromLatin1(source->metaObject()->className()) + ")";
    QString what = "Error message not specified";
    if (error) what = "(" + ErrorKind(*error) + ")" + QString::fromUtf8(error->what());
    return "Unexpected exception from object \"" + object + "\":" + what +
           "\r\n\r\nSelect: OK to continue or CANCEL to terminate application\r\n"
           "(if terminating application, any unsaved data will be lost)";
}

} // namespace polytint
