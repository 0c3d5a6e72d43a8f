#pragma once

#include <functional>

// The grown-ups' gate: before a link leaves the game or a rewarded video plays, a question a
// young child cannot answer. On when the persisted "parentalGate" is set, or when the desktop
// program asked for it for this run. Off, everything goes at once as before.
bool isParentalGate();

// Shows the gate over the running scene; calls pass once when it was answered, and drops it
// when cancelled. The gate module installs it at start, as app never builds a screen.
using GateOpener = std::function<void(std::function<void()> pass)>;
void setGateOpener(GateOpener opener);

// The one way out of the game: runs leave at once while the gate is off (or none is
// installed), otherwise only once the gate was answered.
void throughGate(std::function<void()> leave);
