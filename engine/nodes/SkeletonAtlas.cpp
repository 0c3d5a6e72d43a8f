/*
 * Turns atlas text into a table of named picture rectangles in one pass over its lines. The first
 * line that is not blank names the page, and a later line without a colon opens a region that the
 * key lines below it fill in. The helpers report trouble by throwing, and the parser catches that,
 * logs it and returns nothing, so a caller gets either a whole atlas or none. Regions are checked
 * after the last line, because their keys may come in any order.
 */
#include "engine/nodes/SkeletonAtlas.h"

#include "engine/system/Log.h"

#include <algorithm>
#include <charconv>

namespace engine {
namespace {

constexpr const char* kTag = "Skeleton";

// Parsing unwinds to parseSkeletonAtlas through this; nothing of it leaves the file.
struct Malformed {
    std::string message;
};

[[noreturn]] void fail(std::string message) {
    throw Malformed{std::move(message)};
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "a, b" as two whole numbers.
std::pair<int, int> pair(std::string_view value, const std::string& where) {
    size_t comma = value.find(',');
    auto whole = [&](std::string_view s) {
        s = trimmed(s);
        int v = 0;
        // from_chars stops at the first character it cannot use, so the end check turns down
        // "12px" and the error code a number too big for int.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (s.empty() || ec != std::errc() || end != s.data() + s.size())
            fail(where + ": '" + std::string(value) + "' is not two whole numbers");
        return v;
    };
    if (comma == std::string_view::npos)
        fail(where + ": '" + std::string(value) + "' is not two whole numbers");
    return {whole(value.substr(0, comma)), whole(value.substr(comma + 1))};
}

} // namespace

// Searches from the front, so the first of two equal names wins; the duplicate check in
// parseSkeletonAtlas depends on that.
int SkeletonAtlas::findRegion(std::string_view name) const {
    for (size_t i = 0; i < regions.size(); ++i)
        if (regions[i].name == name)
            return static_cast<int>(i);
    return -1;
}
std::optional<SkeletonAtlas> parseSkeletonAtlas(std::string_view text, const std::string& what) {
    SkeletonAtlas atlas;
    try {
        SkeletonRegion* region = nullptr;
        bool blankAfterPage = false;
        int number = 0;
        // After the last line `pos` lies past the size, which ends the loop. Empty text still gets
        // one pass and is then reported as empty.
        for (size_t pos = 0; pos <= text.size();) {
            size_t end = std::min(text.find('\n', pos), text.size());
            std::string_view line = trimmed(text.substr(pos, end - pos));
            pos = end + 1;
            std::string where = what + " line " + std::to_string(++number);
            if (line.empty()) {
                // Blank lines above the page name do not count towards a second page.
                blankAfterPage = !atlas.page.empty();
                continue;
            }
            size_t colon = line.find(':');
            if (atlas.page.empty()) {
                if (colon != std::string_view::npos)
                    fail(where + ": the first line names the page picture");
                atlas.page = line;
                continue;
            }
            if (colon == std::string_view::npos) {
                if (blankAfterPage)
                    fail(where + ": a second page; one page is all a skeleton may use");
                atlas.regions.push_back({std::string(line)});
                // Taken afresh after each push_back, which may move the regions and leave the old
                // pointer dangling.
                region = &atlas.regions.back();
                continue;
            }
            std::string_view key = trimmed(line.substr(0, colon));
            std::string_view value = trimmed(line.substr(colon + 1));
            // Keys above the first region describe the page; of these, just the size is kept.
            if (!region) {
                if (key == "size")
                    std::tie(atlas.pageWidth, atlas.pageHeight) = pair(value, where);
                continue;
            }
            if (key == "xy") {
                std::tie(region->x, region->y) = pair(value, where);
            } else if (key == "size") {
                std::tie(region->width, region->height) = pair(value, where);
            } else if (key == "rotate" && value != "false") {
                fail(where + ": turned regions are not supported");
            }
        }
        if (atlas.page.empty())
            fail(what + ": empty");
        for (const auto& r : atlas.regions) {
            if (r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0)
                fail(what + ": region " + r.name + " needs xy and a size");
            // If regions 1 and 3 share a name, the search for region 3 gives 1 and the mismatch
            // exposes the repeat.
            if (atlas.findRegion(r.name) != &r - atlas.regions.data())
                fail(what + ": region " + r.name + " appears twice");
        }
    } catch (const Malformed& e) {
        log(kTag, "%s", e.message.c_str());
        return std::nullopt;
    }
    return atlas;
}
} // namespace engine
