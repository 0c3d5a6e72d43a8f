/*
 * Builds the complete set of answers in the constructor and then only looks them up. Each game
 * contributes an icon, a store page and an entry in the list feed; each poster turn contributes
 * two pictures and an entry in the banner feed. The path helpers are used both for the links
 * inside the feeds and for the keys of the route map, which keeps every link pointing at a route
 * that exists. After construction the map does not change, so answering draws nothing and reads no
 * files.
 */
#include "tools/promo-service/Catalogue.h"

#include "tools/promo-service/Pictures.h"

#include <array>
#include <cstdio>

namespace promoservice {
namespace {

// The name is shown to people and goes through escaping; the slug goes into the store path as it
// stands, so it must hold only characters that need no escaping in a URL.
struct Game {
    const char* name;
    const char* slug;
};

// The maker's other games. One name is long, as real store names are, to show how a box wraps it.
constexpr std::array<Game, kGames> kCatalogue = {{
    {"Cupcake Corner", "cupcake-corner"},
    {"Pizza Party", "pizza-party"},
    {"Ice Cream Truck", "ice-cream-truck"},
    {"Cookie Castle", "cookie-castle"},
    {"Pancake Tower", "pancake-tower"},
    {"Smoothie Stand", "smoothie-stand"},
    {"Burger Buddies", "burger-buddies"},
    {"Candy Factory", "candy-factory"},
    {"Lemonade Lane", "lemonade-lane"},
    {"Waffle Wagon", "waffle-wagon"},
    {"Rainbow Birthday Cake Maker Deluxe", "rainbow-birthday-cake"},
    {"Taco Fiesta", "taco-fiesta"},
    {"Muffin Meadow", "muffin-meadow"},
    {"Popcorn Palace", "popcorn-palace"},
    {"Jelly Jungle", "jelly-jungle"},
    {"Sushi Rolls", "sushi-rolls"},
}};

// The posters of the five turns each promote one of the games.
constexpr std::array<int, kPosterTurns> kPosterGames = {0, 3, 7, 10, 13};
// The new-game icon's game. A tap on the icon opens the store link of entry 3 of the game
// list, so the feed names that same game.
constexpr int kNewGame = 3;

constexpr const char* kJson = "application/json";
constexpr const char* kPng = "image/png";

// Escapes text for an HTML element or a double-quoted attribute. The apostrophe is left alone, so
// the result does not suit a single-quoted attribute.
std::string htmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string iconPath(int game) {
    char name[32];
    std::snprintf(name, sizeof name, "/pictures/icon%02d.png", game + 1);
    return name;
}

// Takes the turn as it is, counting from 1, unlike the game index of the other path helpers.
std::string posterPath(int turn, bool landscape) {
    return "/pictures/poster" + std::to_string(turn) + (landscape ? "-landscape.png" : "-portrait.png");
}

std::string storePath(int game) {
    return std::string("/store/") + kCatalogue[static_cast<size_t>(game)].slug;
}

// One "key":"value" pair. Only the value is escaped, so keys must be plain literals.
std::string member(const std::string& key, const std::string& value) {
    return "\"" + key + "\":\"" + jsonString(value) + "\"";
}

} // namespace

std::string jsonString(const std::string& text) {
    std::string out;
    // Unsigned, because where char is signed the bytes of UTF-8 text from 0x80 up would be
    // negative, pass the test for less than 0x20 and be escaped as control characters.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

Catalogue::Catalogue(const std::string& baseUrl, const std::string& packDir) {
    // Needed only while the routes are filled: the PNG bytes are copied into the responses, so
    // nothing refers to it afterwards.
    const Pictures pictures(packDir);

    std::string list = "{\"moregame\":[";
    for (int i = 0; i < kGames; ++i) {
        const Game& game = kCatalogue[static_cast<size_t>(i)];
        // The comma goes before each entry but the first, since JSON allows none after the last.
        list += std::string(i ? "," : "") + "{" + member("icon", baseUrl + iconPath(i)) + "," +
                member("ituneslink", baseUrl + storePath(i)) + "," + member("appname", game.name) + "}";
        routes_[iconPath(i)] = {200, kPng, pictures.icon(i)};
        routes_[storePath(i)] = {200, "text/html; charset=utf-8",
                                 "<!DOCTYPE html>\n<title>" + htmlText(game.name) + "</title>\n<h1>" +
                                     htmlText(game.name) +
                                     "</h1>\n<p>The store page of this game, served by the local promotion "
                                     "service.</p>\n"};
    }
    routes_[kGameListPath] = {200, kJson, list + "]}"};

    std::string banners = "{";
    for (int turn = 1; turn <= kPosterTurns; ++turn) {
        // Turns count from 1 and the array from 0: turn 4 reads entry 3, which is game 10, the one
        // with the long name.
        const int game = kPosterGames[static_cast<size_t>(turn - 1)];
        const std::string name = kCatalogue[static_cast<size_t>(game)].name;
        // Each banner key holds an array with a single object, carrying both orientations and the
        // link they share.
        banners += std::string(turn > 1 ? "," : "") + "\"banner" + std::to_string(turn) + "\":[{" +
                   member("bannerlandscape", baseUrl + posterPath(turn, true)) + "," +
                   member("bannerportrait", baseUrl + posterPath(turn, false)) + "," +
                   member("ituneslink", baseUrl + storePath(game)) + "}]";
        routes_[posterPath(turn, true)] = {200, kPng, pictures.poster(turn, true, name)};
        routes_[posterPath(turn, false)] = {200, kPng, pictures.poster(turn, false, name)};
    }
    routes_[kPosterPath] = {200, kJson, banners + "}"};

    routes_["/pictures/newgame.png"] = {200, kPng, pictures.newGameIcon()};
    routes_[kNewGamePath] = {200, kJson,
                             "{\"singlegame\":[{" + member("icon", baseUrl + "/pictures/newgame.png") + "," +
                                 member("ituneslink", baseUrl + storePath(kNewGame)) + "}]}"};

    // Put together last, when all other routes are in the map. The "/" route is added after the
    // loop, so the index does not list itself.
    std::string index = "The local promotion service of Donut Kitchen. Paths:\n";
    for (const auto& [path, response] : routes_)
        index += "  " + path + "\n";
    routes_["/"] = {200, "text/plain; charset=utf-8", index};
}

// Matches the whole path exactly, so a trailing slash makes a different path. The response is
// returned as a copy, picture bytes included.
Response Catalogue::answer(const std::string& path) const {
    auto it = routes_.find(path);
    if (it == routes_.end())
        return {404, "text/plain; charset=utf-8", "not found\n"};
    return it->second;
}

} // namespace promoservice
