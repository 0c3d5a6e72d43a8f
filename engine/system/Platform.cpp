/*
 * Keeps one replaceable handler for opening links and one for message boxes, and forwards each
 * call to whichever handler is stored at that moment.
 */
#include "engine/system/Platform.h"

#include "engine/system/Log.h"

namespace engine {
namespace {
OpenUrlHandler& urlHandler() {
    // Built on first use, so a handler can be installed even from another file's static
    // initialiser.
    static OpenUrlHandler h;
    return h;
}
MessageBoxHandler& boxHandler() {
    static MessageBoxHandler h;
    return h;
}
} // namespace

void setOpenUrlHandler(OpenUrlHandler handler) {
    // An empty function uninstalls the handler, and later calls go back to logging.
    urlHandler() = std::move(handler);
}
void setMessageBoxHandler(MessageBoxHandler handler) {
    boxHandler() = std::move(handler);
}

bool openURL(const std::string& url) {
    if (!urlHandler()) {
        log("engine", "openURL without a handler: %s", url.c_str());
        return false;
    }
    return urlHandler()(url);
}

void messageBox(const std::string& message, const std::string& title) {
    if (!boxHandler()) {
        log("engine", "messageBox without a handler: %s / %s", title.c_str(), message.c_str());
        return;
    }
    boxHandler()(message, title);
}

} // namespace engine
