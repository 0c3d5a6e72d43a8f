#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style log line under a tag. Goes to standard error, to a file when one is set,
// and to every sink (tests read the lines back from a sink).
[[gnu::format(printf, 2, 3)]] void log(const char* tag, const char* format, ...);

using LogSink = std::function<void(const std::string& tag, const std::string& line)>;

// Returns an id for removeLogSink. Sinks run on the thread that logged.
int addLogSink(LogSink sink);
void removeLogSink(int id);

// Copies every line to this file as well; an empty path stops copying. False when the file
// cannot be opened for writing (errno says why).
bool setLogFile(const std::string& path);

// Quiets standard error (tests keep their output readable); sinks and the file still get lines.
void setLogToStderr(bool on);

} // namespace engine
