/*
 * Scans the game and desktop sources as plain text for quoted asset file names and checks that
 * each one exists in the built pack. The scan yields a set, so a name used in many places is
 * checked once. Plain names are looked up as they stand, names with a number are expanded through
 * the range table, and names in the run-time list are skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Files the game writes itself at run time; they are not shipped.
const std::set<std::string> kWrittenAtRunTime = {
    "moregame.json",   "bannerFile.json",   "singlegame.json", "webPoster%d.png",
    "Screenshot1.png", "RenderedImage.jpg", "settings.db",
};

// Names built with a number: the numbers the game uses.
const std::map<std::string, std::pair<int, int>> kNumbered = {
    {"story_%d.png", {1, 4}},
    {"banner_ad_%d.png", {1, 3}},
    {"banner_ad_h4w%d.png", {1, 3}},
    {"icing%d.png", {0, 20}},
    {"icing_thumb%d.png", {1, 20}},
    {"donut_pattern%d.png", {1, 20}},
    {"donut_pattern_thumb%d.png", {1, 20}},
    {"donut_cream%d.png", {1, 10}},
    {"donut_cream_thumb%d.png", {1, 10}},
    {"donut_candy%d.png", {1, 10}},
    {"donut_candy_thumb%d.png", {1, 10}},
    {"donut_fruit%d.png", {1, 10}},
    {"donut_fruit_thumb%d.png", {1, 10}},
    {"screen6_sprinkles_thumb%d.png", {1, 6}},
    {"donut_plate%d.png", {1, 10}},
    {"donut_plate_thumb%d.png", {1, 10}},
};

std::set<std::string> namesInCode() {
    // The quotes must enclose nothing but the name, so a literal with a slash or a space before
    // the name does not match. Quoted names inside comments do match, as the text is not parsed as
    // C++.
    static const std::regex literal(R"re("([A-Za-z0-9_%\-.]+\.(png|jpg|mp3|plist|json|atlas|ttf))")re");
    std::set<std::string> names;
    for (const char* dir : {"game", "platform/desktop"}) {
        fs::path root = fs::path(DK_SOURCE_DIR) / dir;
        if (!fs::exists(root))
            continue;
        for (auto& entry : fs::recursive_directory_iterator(root)) {
            auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            std::string s = text.str();
            for (std::sregex_iterator it(s.begin(), s.end(), literal), end; it != end; ++it)
                names.insert((*it)[1]);
        }
    }
    return names;
}

TEST(AssetPack, EveryFileTheCodeNamesIsInThePack) {
    const char* pack = std::getenv("DK_ASSETS");
    // Stops here when the variable is unset, before a path is built from a null pointer.
    ASSERT_TRUE(pack) << "DK_ASSETS names the built pack";
    std::vector<std::string> missing;
    auto check = [&](const std::string& name) {
        if (!fs::exists(fs::path(pack) / name))
            missing.push_back(name);
    };
    for (const auto& name : namesInCode()) {
        // Comes before the number check, so webPoster%d.png is skipped and not reported as lacking
        // a range.
        if (kWrittenAtRunTime.count(name))
            continue;
        if (name.find('%') == std::string::npos) {
            check(name);
            continue;
        }
        auto range = kNumbered.find(name);
        if (range == kNumbered.end()) {
            missing.push_back(name + " (numbered: add its range to this test)");
            continue;
        }
        // Both ends count: icing%d.png with {0, 20} checks 21 files, icing0.png to icing20.png.
        for (int i = range->second.first; i <= range->second.second; ++i) {
            char buffer[128];
            std::snprintf(buffer, sizeof buffer, name.c_str(), i);
            check(buffer);
        }
    }
    // Failures are gathered into one message, so a single run lists every absent name.
    std::string list;
    for (auto& m : missing)
        list += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << "not in the pack:" << list;
}

} // namespace
