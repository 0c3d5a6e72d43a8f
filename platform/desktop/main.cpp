/*
 * Turns the command line into options and hands them to runDesktop, whose status becomes the
 * program's own. Arguments that do not parse are reported on standard error with status 2. Help
 * and version go to standard output with status 0, and help wins when both are asked for.
 */
#include "platform/desktop/Options.h"
#include "platform/desktop/Runner.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string program = argc > 0 ? argv[0] : "donut-kitchen";
    platform::OptionsResult parsed = platform::parseOptions(args);
    if (!parsed.error.empty()) {
        std::fputs(platform::usageError(program, parsed.error).c_str(), stderr);
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(platform::helpText(program).c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::fputs(platform::versionText().c_str(), stdout);
        return 0;
    }
    return platform::runDesktop(parsed.options);
}
