// assetgen: draws the placeholder pack at build time.
//   assetgen draw --pictures FILE --sounds FILE --out DIR --record FILE [--threads N]
//   assetgen finish --out DIR --record FILE [--copy FILE]... [--copy-as FILE NAME]...

#include "tools/assetgen/Pack.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Bad command lines end here with exit status 2, so a build script can tell them from a failed
// run, which exits with 1.
int usage() {
    std::fputs("usage: assetgen draw --pictures FILE --sounds FILE --out DIR --record FILE [--threads N]\n"
               "       assetgen finish --out DIR --record FILE [--copy FILE]... [--copy-as FILE NAME]...\n",
               stderr);
    return 2;
}

// Prints every problem, not just the first, then turns the list into the exit status: empty gives
// 0, anything else 1.
int report(const std::vector<std::string>& problems) {
    for (const std::string& p : problems)
        std::fprintf(stderr, "assetgen: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    std::string_view command = argv[1];
    assetgen::DrawOptions draw;
    assetgen::FinishOptions finish;
    for (int i = 2; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Steps `i` onto the value it returns, so the loop's own ++i then moves to the next
        // option. At the end of the arguments it returns null and leaves `i` alone.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        // The one option with two values, so it is handled before the shared one-value path below.
        // The two calls are separate statements because the order matters: source first, then
        // name.
        if (arg == "--copy-as") {
            const char* source = value();
            const char* name = value();
            if (!source || !name)
                return usage();
            finish.copies.emplace_back(source, name);
            continue;
        }
        // Every other option takes one value, fetched before the option is identified.
        if (!(v = value()))
            return usage();
        if (arg == "--pictures")
            draw.pictures = v;
        else if (arg == "--sounds")
            draw.sounds = v;
        else if (arg == "--out")
            draw.out = finish.out = v;
        else if (arg == "--record")
            draw.record = finish.record = v;
        else if (arg == "--threads")
            draw.threads = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
        else if (arg == "--copy")
            finish.copies.emplace_back(v, std::filesystem::path(v).filename().string());
        else
            return usage();
    }
    // Options of both commands are parsed alike; only here does the command decide which are
    // required. A missing one falls through to the usage text.
    if (command == "draw" && !draw.pictures.empty() && !draw.sounds.empty() && !draw.out.empty() &&
        !draw.record.empty())
        return report(assetgen::drawPack(draw));
    if (command == "finish" && !finish.out.empty() && !finish.record.empty())
        return report(assetgen::finishPack(finish));
    return usage();
}
