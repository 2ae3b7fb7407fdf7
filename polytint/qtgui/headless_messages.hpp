#pragma once
// Qt's own chatter on a machine without a display: the platform plugin's and QStandardPaths' warnings
// about XDG_RUNTIME_DIR, which say nothing about the run. The unattended run drops them so that
// standard error carries only Polytint's messages; every other message of Qt, and every critical or
// fatal one, still goes through.
#include <QString>
#include <QtGlobal>

namespace polytint {

// True for the debug, info and warning messages of the platform plugin (categories "qt.qpa.*") and for
// QStandardPaths' warnings about the runtime directory.
bool IsHeadlessNoise(QtMsgType type, const char* category, const QString& message);

// Installs a message handler that drops IsHeadlessNoise messages and hands all others to the handler
// that was in place before. Call before the QGuiApplication is created.
void FilterHeadlessNoise();

} // namespace polytint
