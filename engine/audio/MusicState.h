#pragma once

namespace engine {

// The background music's state, shared by the backends so they agree on every sequence of calls.
class MusicState {
public:
    enum class State { Stopped, Playing, Paused };

    void play() { state_ = State::Playing; }
    void stop() { state_ = State::Stopped; }

    // Both return whether the state changed, so a backend touches its device only then.
    bool pause() { return move(State::Playing, State::Paused); }
    bool resume() { return move(State::Paused, State::Playing); }

    State state() const { return state_; }
    bool playing() const { return state_ == State::Playing; }
    bool paused() const { return state_ == State::Paused; }

private:
    bool move(State from, State to) {
        if (state_ != from)
            return false;
        state_ = to;
        return true;
    }

    State state_ = State::Stopped;
};

} // namespace engine
