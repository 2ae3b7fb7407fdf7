// Which of Qt's messages the unattended run keeps off standard error.
#include "headless_messages.hpp"

#include <gtest/gtest.h>

namespace polytint {
namespace {

// One Qt message, as its type, category and text, together with whether IsHeadlessNoise should
// report it as dropped.
struct Case {
    const char* name;
    QtMsgType type;
    const char* category;
    const char* message;
    bool dropped;
};

// The cases show that type, category and text decide together. The same runtime-folder text stays
// when it is fatal. A qt.qpa warning or info is dropped but a critical one stays. Other
// standard-paths warnings stay, and a null category is never dropped.
TEST(HeadlessMessages, OnlyPlatformAndRuntimeFolderWarningsAreDropped) {
    const Case cases[] = {
        {"runtime folder not set", QtWarningMsg, "default",
         "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'", true},
        {"runtime folder permissions", QtWarningMsg, "default",
         "QStandardPaths: wrong permissions on runtime directory /tmp/x, 0755 instead of 0700", true},
        {"platform plugin warning", QtWarningMsg, "qt.qpa.plugin",
         "This plugin does not support propagateSizeHints()", true},
        {"platform font info", QtInfoMsg, "qt.qpa.fonts", "Populating font family aliases took 120 ms", true},
        {"platform failure stays", QtCriticalMsg, "qt.qpa.plugin", "Could not load the Qt platform plugin",
         false},
        {"fatal stays", QtFatalMsg, "default", "QStandardPaths: XDG_RUNTIME_DIR not set", false},
        {"other standard-paths warning stays", QtWarningMsg, "default",
         "QStandardPaths: error creating writable directory", false},
        {"image warning stays", QtWarningMsg, "qt.gui.imageio", "QImageIOHandler: Rejecting image", false},
        {"plain warning stays", QtWarningMsg, "default", "QPainter::begin: Paint device returned engine == 0",
         false},
        {"no category", QtWarningMsg, nullptr, "something", false},
    };
    // The message is built from UTF-8, and the case name is printed with any mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(IsHeadlessNoise(c.type, c.category, QString::fromUtf8(c.message)), c.dropped) << c.name;
}

} // namespace
} // namespace polytint
