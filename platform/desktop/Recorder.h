#pragma once

#include "platform/desktop/FrameDriver.h"
#include "platform/desktop/Recording.h"

#include <memory>
#include <string>

namespace platform {

// Writes the play to its file as it goes: the header at the start, then each input event as the
// engine receives it and each step. Every line goes to the file at once, so a recording cut short
// by a kill keeps all but the line being written. The play goes on when the file fails; the
// recording then stops, and says so.
class Recorder {
public:
    // Null, with the reason in `error`, when the file cannot be written.
    static std::unique_ptr<Recorder> create(const std::string& path, const RecordingHeader& header,
                                            std::string& error);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void step(double dt);
    void lifecycle(bool background);
    // The play ended: the recording says so.
    void finish();
    // A write failed: the recording is cut short there.
    bool failed() const { return failed_; }

private:
    Recorder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    void write(const char* data, size_t size);

    int fd_;
    std::string path_;
    bool failed_ = false;
};

// Records around whatever drives the play (a script, the autoplay, or nothing: the hand).
class RecordingDriver : public FrameDriver {
public:
    RecordingDriver(Recorder& recorder, FrameDriver* inner) : recorder_(recorder), inner_(inner) {}

    double stepLength(double measured) override;
    // The inner driver queues its input first: it is delivered in the step recorded after it.
    void beforeStep(double time) override;
    void afterStep() override;
    bool ended() const override { return inner_ && inner_->ended(); }
    void lifecycle(bool background) override;

private:
    Recorder& recorder_;
    FrameDriver* inner_;
    double dt_ = 0;
};

} // namespace platform
