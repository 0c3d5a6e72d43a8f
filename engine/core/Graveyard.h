#pragma once

#include <vector>

namespace engine {

// Takes the dead entries out of `entries` and only then destroys what they held: destroying it
// may release a node whose destructor calls back into the owner, which buries again (into the
// emptied graveyard). The graveyard's storage is kept from call to call, so a steady frame
// allocates nothing.
template <class Entry, class Held>
void buryDead(std::vector<Entry>& entries, std::vector<Held>& graveyard, Held Entry::*held) {
    std::vector<Held> dying;
    dying.swap(graveyard);
    for (Entry& e : entries)
        if (e.dead)
            dying.push_back(std::move(e.*held));
    std::erase_if(entries, [](const Entry& e) { return e.dead; });
    dying.clear();
    if (graveyard.capacity() < dying.capacity())
        graveyard.swap(dying);
}

} // namespace engine
