#pragma once

#include "engine/net/HttpClient.h"
#include "engine/render/Image.h"

#include <rapidjson/fwd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Node;
class Sprite;
class Texture;
} // namespace engine

// The promotion web service's two feeds, their cached files and the poster turns. The pop-ups
// (RingAlert, RingAlert_MoreGame) drive the flow; this is what they share.
namespace promo {

inline constexpr const char* kRequestTag = "GET test1";
inline constexpr const char* kGameListPath = "/webservice/api/moregames/28";
inline constexpr const char* kPosterPath = "/webservice/api/banner/28";
inline constexpr const char* kGameListFile = "moregame.json";
inline constexpr const char* kPosterFile = "bannerFile.json";
inline constexpr int kPosterTurns = 5;

// promoServiceHost followed by the path.
std::string endpoint(const char* path);

// Writes the body into the writable folder under `name` (created or truncated) and logs
// "Path= %s". Returns the full path, empty when the file could not be written.
std::string writeFeedFile(const std::vector<uint8_t>& body, const std::string& name);

// The feed chain every feed runs (the poster, the game list, the title's new game): its
// writeFileFromRequest saves the body with saveFeed, then its loadDataWithRapidJson reads the
// saved file back with readBackFeed and parses that, never the body itself.
//
// False, with one log line, when the file could not be written: reading back an older one
// would show what the service no longer sends.
bool saveFeed(const engine::HttpResponse& response, const std::string& name);
// The saved feed whole; nothing when it is missing or holds fewer than 3 bytes ("no feed").
std::optional<std::string> readBackFeed(const std::string& name);

// GET `url` with the feeds' tag. The answer goes to `handler` of `popup` only while the pop-up
// lives, and the pop-up is held for the call, since a handler may end it.
template <class Popup>
void request(const std::string& url, Popup* popup, void (Popup::*handler)(const engine::HttpResponse&)) {
    std::weak_ptr<engine::Node> owner = popup->weak_from_this();
    engine::HttpClient::get().send(
        url, kRequestTag,
        [owner, handler](const engine::HttpResponse& response) {
            if (auto held = owner.lock())
                (static_cast<Popup*>(held.get())->*handler)(response);
        },
        owner);
}

// A downloaded picture, decoded and premultiplied on the network's thread as it arrived, so
// that the main thread only makes its texture. Empty when the answer was no picture.
struct DecodedPicture {
    engine::Image image;
    std::string error;
    // The body as it came, to decode again after a lost GL context.
    std::shared_ptr<const std::vector<uint8_t>> encoded;
};
// What the network's thread does with a picture's answer; the scene graph is not touched.
void decodeDownload(const engine::HttpResponse& response, const std::string& url, DecodedPicture& picture);

// GET a picture at `url` with the feeds' tag, decoded off the main thread, then as request()
// does. An answer for a pop-up gone by then is neither decoded nor handed over.
template <class Popup>
void requestPicture(const std::string& url, Popup* popup,
                    void (Popup::*handler)(const engine::HttpResponse&, DecodedPicture&)) {
    std::weak_ptr<engine::Node> owner = popup->weak_from_this();
    // Filled on the network's thread before the answer is queued for the main thread, which
    // reads it only after taking the answer from that queue.
    auto picture = std::make_shared<DecodedPicture>();
    engine::HttpClient::get().send(
        url, kRequestTag,
        [owner, handler, picture](const engine::HttpResponse& response) {
            if (auto held = owner.lock())
                (static_cast<Popup*>(held.get())->*handler)(response, *picture);
        },
        owner,
        [picture, url](const engine::HttpResponse& response) { decodeDownload(response, url, *picture); });
}

// Parses a feed that should be a JSON object; false when it is not one. A text nested far
// deeper than any feed is refused unparsed (the parser recurses).
bool parseObject(rapidjson::Document& doc, const std::string& text);
// The member's text, or null when the member is missing or is not a text.
const char* textMember(const rapidjson::Value& object, const char* member);

// The saved feed read back whole; empty when missing. Fewer than 3 bytes means "no feed".
std::string readFeedFile(const std::string& name);
inline bool isUsableFeed(const std::string& text) {
    return text.size() >= 3;
}

// Fills webStrIconURL, webStrMoregameURL and webStrName from a game-list document, logging each
// entry, and gives the number of entries read (at most the 100 places of the tables). A
// document of the wrong shape, or an entry whose members are not texts, gives 0 and stores
// nothing: network input never reaches the tables half-checked. A list that is read clears
// the places after it, and the icon of every place whose icon link changed.
int loadGameList(const std::string& text);

struct PosterEntry {
    std::string pictureUrl;
    std::string link;
};
// The title screen's new-game feed: the "icon" link of each element of "singlegame" goes in
// turn into entry 1 of webStrIconURL1, logged, so that the last element counts. False, storing
// nothing, when the document or any element is of the wrong shape.
inline constexpr const char* kNewGamePath = "/webservice/api/singlegame/28";
inline constexpr const char* kNewGameFile = "singlegame.json";
bool loadNewGame(const std::string& text);

// The poster of `turn` for the orientation (a deviceOrientation value): the last element of
// "banner<turn>". Nothing when the document or the element is of the wrong shape.
std::optional<PosterEntry> readPoster(const std::string& text, int turn, int orientation);

// A turn read from the settings, outside 1 to 5 taken as 1; and the turn after it.
int posterTurn(int stored);
int nextPosterTurn(int turn);
// "webPoster<turn>.png" for a turn in 1 to 5.
std::string posterFileName(int turn);

// A downloaded picture as a texture, kept in the texture cache under its URL; null when the
// request failed, the body is not a picture or the picture is larger than any poster or icon
// (kMaxPictureSide a side), which the chains treat alike.
inline constexpr int kMaxPictureSide = 4096;
// `maxBytes` holds the decoded picture to what its pop-up may still keep. The picture is taken
// from `picture`, decoded as it arrived.
std::shared_ptr<engine::Texture> pictureFromResponse(const engine::HttpResponse& response,
                                                     DecodedPicture& picture, const std::string& url,
                                                     size_t maxBytes = engine::kMaxDownloadedPictureBytes);
// A picture saved in the writable folder, decoded off the main thread; null when it is missing
// or its header is no picture's (a file broken past its header draws nothing).
std::shared_ptr<engine::Texture> savedPicture(const std::string& name);
// Gives the sprite a new picture drawn in the frame of the old one, so that a download of any
// size takes the default picture's place (and its hit area and its children's places).
void showPicture(engine::Sprite& sprite, std::shared_ptr<engine::Texture> texture);

// The three lines a failed feed request leaves in the log.
void logFeedFailure(const engine::HttpResponse& response);

} // namespace promo
