#pragma once

#include <functional>
#include <string>

namespace engine {

// Things only the platform can do. The platform layer installs the handlers at start;
// without one the call is logged and does nothing.
using OpenUrlHandler = std::function<bool(const std::string& url)>;
using MessageBoxHandler = std::function<void(const std::string& message, const std::string& title)>;

void setOpenUrlHandler(OpenUrlHandler handler);
void setMessageBoxHandler(MessageBoxHandler handler);

// Returns false when no handler took the link.
bool openURL(const std::string& url);
void messageBox(const std::string& message, const std::string& title);

} // namespace engine
