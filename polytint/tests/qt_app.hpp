#pragma once
// One QGuiApplication for a test program, on the offscreen platform.
#include <QGuiApplication>

namespace polytint::test {

inline void EnsureGuiApplication() {
    static int argc = 1;
    static char name[] = "polytint_tests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
}

} // namespace polytint::test
