/*
 * Turns an outside link into one a browser can open, or into an empty string. Unwanted characters
 * are turned away first, then the scheme before the first colon decides: web links must name a
 * host and pass unchanged, market links are rewritten through a table. isOpenable asks the same
 * function, so the two answers cannot differ.
 */
#include "game/app/LinkFilter.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace links {
namespace {

// Store links as the phone's store app takes them, and the store's web pages for them.
constexpr std::pair<const char*, const char*> kStorePages[] = {
    {"://details?", "https://play.google.com/store/apps/details?"},
    {"://dev?", "https://play.google.com/store/apps/dev?"},
    {"://search?", "https://play.google.com/store/search?"},
};

std::string lowercase(std::string text) {
    // tolower is undefined for negative values, which a plain char above 0x7f can be, hence the
    // cast to unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool hasHost(const std::string& link, size_t colon) {
    if (link.compare(colon + 1, 2, "//") != 0)
        return false;
    size_t start = colon + 3;
    size_t end = link.find_first_of("/?#", start);
    std::string authority = link.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    return !authority.empty() && authority[0] != ':';
}

} // namespace

std::string asWebLink(const std::string& link) {
    for (unsigned char c : link)
        if (c <= ' ' || c == 0x7f)
            return {};
    size_t colon = link.find(':');
    if (colon == std::string::npos)
        return {};
    std::string scheme = lowercase(link.substr(0, colon));
    if (scheme == "http" || scheme == "https")
        return hasHost(link, colon) ? link : std::string();
    if (scheme == "market") {
        std::string rest = link.substr(colon);
        for (const auto& [from, to] : kStorePages) {
            size_t n = std::strlen(from);
            if (rest.compare(0, n, from) == 0 && rest.size() > n)
                return to + rest.substr(n);
        }
    }
    return {};
}

bool isOpenable(const std::string& link) {
    return !asWebLink(link).empty();
}

} // namespace links
