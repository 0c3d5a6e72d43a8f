/*
 * Answers a test's questions by scanning the recorded calls afresh each time, so clear resets
 * every answer.
 */
#include "tests/support/RecordingHost.h"

#include <algorithm>

namespace testsupport {

std::vector<std::string> RecordingHost::names() const {
    std::vector<std::string> out;
    for (auto& c : calls_)
        if (c.name != "isConnected")
            out.push_back(c.name);
    return out;
}

// Counts isConnected as well, which names leaves out.
int RecordingHost::count(const std::string& name) const {
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [&](auto& c) { return c.name == name; }));
}

// A call made without arguments gives an empty list too; count tells the cases apart.
std::vector<std::string> RecordingHost::lastArgs(const std::string& name) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->name == name)
            return it->args;
    return {};
}

} // namespace testsupport
