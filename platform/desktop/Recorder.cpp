/*
 * Writes a play to a file line by line. Input events come through the dispatcher's observer; steps
 * and lifecycle changes come through RecordingDriver, which wraps the driver in charge.
 * Recorder::create writes the header before it sets the observer, so no event can get ahead of it.
 * All lines pass through Recorder::write, which drops everything after the first failure.
 */
#include "platform/desktop/Recorder.h"

#include "engine/system/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {
constexpr const char* kTag = "record";
} // namespace

// The header is checked before the file is opened, so a refused one does not empty an existing
// recording.
std::unique_ptr<Recorder> Recorder::create(const std::string& path, const RecordingHeader& header,
                                           std::string& error) {
    const std::string text = formatHeader(header);
    // The header's lines must read back, or the file could never be replayed.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (end - start > kMaxRecordingLine) {
            error = "a saved setting is too long to record: " + text.substr(start, 60) + "...";
            return nullptr;
        }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<Recorder> recorder(new Recorder(fd, path));
    recorder->write(text.data(), text.size());
    if (recorder->failed_) {
        error = "cannot write the recording " + path;
        return nullptr;
    }
    // The observer keeps a bare pointer, which stays good when the unique_ptr moves. The
    // destructor removes the observer before the object is gone.
    auto* self = recorder.get();
    engine::EventDispatcher::get().setInputObserver([self](const engine::EventDispatcher::RawEvent& e) {
        char line[128];
        self->write(line, formatInput(line, e));
    });
    engine::log(kTag, "recording the play to %s", path.c_str());
    return recorder;
}

Recorder::~Recorder() {
    engine::EventDispatcher::get().setInputObserver({});
    ::close(fd_);
}

void Recorder::step(double dt) {
    char line[128];
    write(line, formatStep(line, dt));
}

void Recorder::lifecycle(bool background) {
    const char* line = background ? kBackgroundLine : kForegroundLine;
    write(line, std::strlen(line));
}

void Recorder::finish() {
    write(kEndLine, std::strlen(kEndLine));
    if (!failed_)
        engine::log(kTag, "recording %s ended", path_.c_str());
}

// Straight to the file, no buffer of ours: what a kill leaves is every line written before it.
void Recorder::write(const char* data, size_t size) {
    // One call may take only part of the data, so the loop goes on with the rest: 80 of 200 bytes
    // written leaves 120. An interrupted call is repeated. Since failed_ is never reset, later
    // lines cannot land after a gap.
    while (!failed_ && size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed_ = true;
            engine::log(kTag, "cannot write the recording %s (%s): it stops here, the play goes on",
                        path_.c_str(), std::strerror(errno));
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Keeps the length for beforeStep to record, so it has to be called before it in a frame.
double RecordingDriver::stepLength(double measured) {
    dt_ = inner_ ? inner_->stepLength(measured) : measured;
    return dt_;
}

void RecordingDriver::beforeStep(double time) {
    if (inner_)
        inner_->beforeStep(time);
    recorder_.step(dt_);
}

void RecordingDriver::afterStep() {
    if (inner_)
        inner_->afterStep();
}

void RecordingDriver::lifecycle(bool background) {
    recorder_.lifecycle(background);
    if (inner_)
        inner_->lifecycle(background);
}

} // namespace platform
