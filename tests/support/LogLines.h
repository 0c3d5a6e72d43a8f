#pragma once

#include "engine/system/Log.h"

#include <string>
#include <vector>

namespace testsupport {

// Collects the log lines of its life, and keeps them off the test's output.
struct LogLines {
    LogLines() {
        engine::setLogToStderr(false);
        id = engine::addLogSink(
            [this](const std::string&, const std::string& line) { lines.push_back(line); });
    }
    ~LogLines() {
        engine::removeLogSink(id);
        engine::setLogToStderr(true);
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    bool has(const std::string& part) const {
        for (const auto& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    int id;
    std::vector<std::string> lines;
};

} // namespace testsupport
