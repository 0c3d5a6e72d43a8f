#pragma once

#include <string>

// Which links the game lets out of itself, on every platform. Links come from the promotion
// feeds, which are outside input: only web links with a host and store links go, and nothing
// with spaces or control characters (javascript:, file:, data: and the like never do).
namespace links {

// An http or https link with a host, or a store link ("market://details?...", "market://dev?...",
// "market://search?...").
bool isOpenable(const std::string& link);

// The link as a browser opens it: a store link becomes the store's web page, a web link stays as
// it is. Empty when the link is not openable.
std::string asWebLink(const std::string& link);

} // namespace links
