#pragma once

#include <string>
#include <typeinfo>

namespace engine {
class Node;
}
class Play;

// The player of one screen: the moves a child makes there, written when the screen comes up.
// `layer` is the screen's layer; a player reads its public members to aim, never calls it.
using PlayerFn = void (*)(Play& play, engine::Node& layer);

struct Player {
    const std::type_info* screen;
    const char* name;
    PlayerFn play;
};

// The player for a screen's layer; null when no one has written one yet.
const Player* playerFor(const engine::Node& layer);

// The players, one a file.
void playSplash(Play& play, engine::Node& layer);
void playStep1(Play& play, engine::Node& layer);
void playStep2(Play& play, engine::Node& layer);
void playStep3(Play& play, engine::Node& layer);
void playStep4(Play& play, engine::Node& layer);
void playLastScreen(Play& play, engine::Node& layer);

// The class name of a layer, for messages.
std::string screenName(const engine::Node& layer);
