/*
 * Sits between Qt and the previous message handler: FilterHeadlessNoise installs FilteringHandler
 * and records the handler it replaced, and FilteringHandler forwards to it every message that
 * IsHeadlessNoise rejects.
 */
#include "headless_messages.hpp"

#include <string_view>

namespace polytint {
namespace {

QtMessageHandler previous_handler = nullptr;

void FilteringHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (IsHeadlessNoise(type, context.category, message)) return;
    // Kept messages are forwarded only when a previous handler was recorded.
    if (previous_handler != nullptr) previous_handler(type, context, message);
}

} // namespace

bool IsHeadlessNoise(QtMsgType type, const char* category, const QString& message) {
    // Critical and fatal messages are never dropped.
    if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg) return false;
    if (category != nullptr && std::string_view(category).starts_with("qt.qpa")) return true;
    return message.startsWith(QLatin1String("QStandardPaths: ")) &&
           (message.contains(QLatin1String("XDG_RUNTIME_DIR")) ||
            message.contains(QLatin1String("runtime directory")));
}

void FilterHeadlessNoise() {
    previous_handler = qInstallMessageHandler(FilteringHandler);
}

} // namespace polytint
