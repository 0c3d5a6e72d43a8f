/*
 * Formats each log line once, then hands it under one mutex to standard error, an optional file
 * and the registered sinks. The functions share a single LogState, so lines from several threads
 * come out whole and in one order.
 */
#include "engine/system/Log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, LogSink> sinks;
    int nextId = 1;
    FILE* file = nullptr;
    bool toStderr = true;
};

LogState& state() {
    static LogState s;
    return s;
}

} // namespace

void log(const char* tag, const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // A longer message is cut to 2047 characters and the terminator.
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);

    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.toStderr)
        std::fprintf(stderr, "[%s] %s\n", tag, buffer);
    if (s.file) {
        std::fprintf(s.file, "[%s] %s\n", tag, buffer);
        std::fflush(s.file);
    }
    std::string t(tag), line(buffer);
    // The mutex is still held here, so a sink must not call log, addLogSink or removeLogSink.
    for (auto& [id, sink] : s.sinks)
        sink(t, line);
}

int addLogSink(LogSink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void removeLogSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

bool setLogFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file)
        std::fclose(s.file);
    // Mode "w" empties a file that already exists.
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
    return path.empty() || s.file;
}

void setLogToStderr(bool on) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

} // namespace engine
