#pragma once

#include <cstddef>

namespace engine {
class Node;
class Sprite;
} // namespace engine

// The indexed cues of a step (DelaySound(n), changeTexture(n), ChangeOrder(n)) as constexpr rows
// looked up by their number, so that a cue reads as a line of a table and not as a case of a
// switch. A number without a row does nothing.

// Finds the row of `number`; null when the table has none. Rows are any struct with `number`.
template <class Row, std::size_t N>
constexpr const Row* cueFor(const Row (&rows)[N], int number) {
    for (const Row& row : rows)
        if (row.number == number)
            return &row;
    return nullptr;
}

// A sound cue: play `file` (looping or once); a row without a file stops every effect.
struct SoundCue {
    int number = 0;
    const char* file = nullptr;
    bool loop = false;
};

// Plays the row as it says; a null row does nothing.
void playCue(const SoundCue* cue);

// The node a row acts on, read from the screen when the cue fires: rows are constexpr, the
// screen's nodes are made at run time.
template <class Screen, class N = engine::Sprite>
using NodeOf = N* (*)(const Screen&);

// Reads a member of the screen for a row: `member<&Donut_Level1::sugarTray>`.
template <auto Member, class Screen>
constexpr auto member(const Screen& screen) {
    return screen.*Member;
}

// A picture cue: `node` shows `picture`.
template <class Screen>
struct PictureCue {
    int number = 0;
    NodeOf<Screen> node = nullptr;
    const char* picture = nullptr;
};

// A z-order cue: `node` goes to `zOrder` among its siblings.
template <class Screen>
struct ZOrderCue {
    int number = 0;
    NodeOf<Screen> node = nullptr;
    int zOrder = 0;
};
