/*
 * Turns the promotion service's answers into checked values and textures. Feed text is read back
 * from disk and goes to loadGameList, loadNewGame or readPoster, which check its shape before they
 * give anything out; the first two fill global tables, the last returns a value. A picture is
 * handled in two halves: decodeDownload does the slow decoding on the network's thread, and
 * pictureFromResponse later checks the size and makes the texture. The DecodedPicture passed
 * between them is the only state the halves share.
 */
#include "game/promo/Feeds.h"

#include "engine/net/HttpResponse.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/PictureHeader.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Files.h"
#include "engine/system/Json.h"
#include "engine/system/Log.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace promo {
namespace {

constexpr const char* kTag = "promo";
// The feeds nest three deep: a text nested deeper than this is no feed.
constexpr int kMaxNesting = 32;

} // namespace

// `object` must already be known to be a JSON object, as FindMember asserts it. The text returned
// belongs to the document, so callers copy it into a std::string before the document goes.
const char* textMember(const rapidjson::Value& object, const char* member) {
    auto it = object.FindMember(member);
    if (it == object.MemberEnd() || !it->value.IsString())
        return nullptr;
    return it->value.GetString();
}

std::string endpoint(const char* path) {
    return promoServiceHost + path;
}

bool parseObject(rapidjson::Document& doc, const std::string& json) {
    return engine::parseJson(doc, json, kMaxNesting) && doc.IsObject();
}

std::string writeFeedFile(const std::vector<uint8_t>& body, const std::string& name) {
    std::string path = engine::Files::get().writablePath() + name;
    if (!engine::Files::get().writeBytes(path, body.data(), body.size()))
        return {};
    engine::log(kTag, "Path= %s", path.c_str());
    return path;
}

bool saveFeed(const engine::HttpResponse& response, const std::string& name) {
    if (!writeFeedFile(response.body, name).empty())
        return true;
    engine::log(kTag, "%s could not be saved", name.c_str());
    return false;
}

// readFeedFile gives empty text for a missing file, so one length test covers missing, empty and
// too short: "{}" has 2 bytes and counts as no feed.
std::optional<std::string> readBackFeed(const std::string& name) {
    std::string text = readFeedFile(name);
    if (!isUsableFeed(text))
        return std::nullopt;
    return text;
}

std::string readFeedFile(const std::string& name) {
    return engine::Files::get().readText(engine::Files::get().writablePath() + name).value_or("");
}

// A result of 0 has two meanings: after a bad document the tables are untouched, but an empty
// "moregame" array is a valid list and clears every place.
int loadGameList(const std::string& json) {
    rapidjson::Document doc;
    if (!parseObject(doc, json)) {
        engine::log(kTag, "game list is not a JSON object");
        return 0;
    }
    auto list = doc.FindMember("moregame");
    if (list == doc.MemberEnd() || !list->value.IsArray()) {
        engine::log(kTag, "game list has no \"moregame\" array");
        return 0;
    }
    const auto& games = list->value;
    // The smaller number is taken before the cast, so a huge array cannot overflow the int.
    // Entries past kWebEntries are neither checked nor stored.
    int count = static_cast<int>(std::min<rapidjson::SizeType>(games.Size(), kWebEntries));
    // Check every entry before storing any, so a bad entry cannot leave the tables half new.
    for (int i = 0; i < count; ++i) {
        const auto& g = games[static_cast<rapidjson::SizeType>(i)];
        if (!g.IsObject() || !textMember(g, "icon") || !textMember(g, "ituneslink") ||
            !textMember(g, "appname")) {
            engine::log(kTag, "game list entry %d is not three texts", i);
            return 0;
        }
    }
    // A shorter list than the last one must not leave the old games in the places after it,
    // and a place whose icon link changed must not show the icon of the game it held before.
    for (int i = count; i < kWebEntries; ++i) {
        webStrIconURL[i].clear();
        webStrMoregameURL[i].clear();
        webStrName[i].clear();
        webTexture[i] = nullptr;
    }
    // textMember cannot give null here, because the first pass has checked these same entries;
    // assigning null to a std::string would be undefined behaviour.
    for (int i = 0; i < count; ++i) {
        const auto& g = games[static_cast<rapidjson::SizeType>(i)];
        // Must come before the new link is stored, or the two would always be equal and the old
        // game's icon would stay. An unchanged link keeps its texture.
        if (webStrIconURL[i] != textMember(g, "icon"))
            webTexture[i] = nullptr;
        webStrIconURL[i] = textMember(g, "icon");
        webStrMoregameURL[i] = textMember(g, "ituneslink");
        webStrName[i] = textMember(g, "appname");
        engine::log(kTag, "URL Value icon is%d: %s", i, webStrIconURL[i].c_str());
        engine::log(kTag, "URL Value ituneslink is%d: %s", i, webStrMoregameURL[i].c_str());
        engine::log(kTag, "URL Value appname is%d: %s", i, webStrName[i].c_str());
    }
    return count;
}

// An empty "singlegame" array returns true and leaves the old icon link in place. "ituneslink" has
// to be a text but is not stored.
bool loadNewGame(const std::string& json) {
    rapidjson::Document doc;
    if (!parseObject(doc, json)) {
        engine::log(kTag, "new-game feed is not a JSON object");
        return false;
    }
    auto list = doc.FindMember("singlegame");
    if (list == doc.MemberEnd() || !list->value.IsArray()) {
        engine::log(kTag, "new-game feed has no \"singlegame\" array");
        return false;
    }
    const auto& games = list->value;
    // Every element is checked before any is taken: the feed comes from the network.
    for (const auto& game : games.GetArray()) {
        if (!game.IsObject() || !textMember(game, "icon") || !textMember(game, "ituneslink")) {
            engine::log(kTag, "new-game feed element is not two texts");
            return false;
        }
    }
    // Each element overwrites the one before: the last one is the new game.
    for (rapidjson::SizeType i = 0; i < games.Size(); ++i) {
        webStrIconURL1[1] = textMember(games[i], "icon");
        engine::log(kTag, "URL Value icon is%d: %s", static_cast<int>(i), webStrIconURL1[1].c_str());
    }
    return true;
}

// An invalid turn falls back to the first poster, so turn 7 reads "banner1". Any orientation other
// than kOrientationLandscape takes the portrait picture. The result holds copies, as the document
// ends with this call.
std::optional<PosterEntry> readPoster(const std::string& json, int turn, int orientation) {
    rapidjson::Document doc;
    if (!parseObject(doc, json))
        return std::nullopt;
    std::string member = "banner" + std::to_string(posterTurn(turn));
    // The test for an empty array must come before Size() - 1 below: the size is unsigned, and 0 -
    // 1 would wrap to a huge index.
    auto list = doc.FindMember(member.c_str());
    if (list == doc.MemberEnd() || !list->value.IsArray() || list->value.Empty())
        return std::nullopt;
    // Each element overwrites the one before: the last counts.
    const auto& last = list->value[list->value.Size() - 1];
    if (!last.IsObject())
        return std::nullopt;
    const char* picture =
        textMember(last, orientation == kOrientationLandscape ? "bannerlandscape" : "bannerportrait");
    const char* link = textMember(last, "ituneslink");
    if (!picture || !link)
        return std::nullopt;
    return PosterEntry{picture, link};
}

int posterTurn(int stored) {
    return stored >= 1 && stored <= kPosterTurns ? stored : 1;
}

// Goes round from 5 to 1, and 3 gives 4. An invalid turn counts as 1 first, so 0 gives 2.
int nextPosterTurn(int turn) {
    return posterTurn(turn) == kPosterTurns ? 1 : posterTurn(turn) + 1;
}

// Since posterTurn bounds the number, only five file names can come out and later posters
// overwrite earlier ones.
std::string posterFileName(int turn) {
    char name[32];
    std::snprintf(name, sizeof name, "webPoster%d.png", posterTurn(turn));
    return name;
}

std::shared_ptr<engine::Texture> pictureFromResponse(const engine::HttpResponse& response,
                                                     DecodedPicture& picture, const std::string& url,
                                                     size_t maxBytes) {
    if (!response.succeeded() || response.body.empty())
        return nullptr;
    // A small body can claim a huge picture: it would take gigabytes once decoded.
    auto size = engine::pictureSize(response.body);
    if (!size || size->width > kMaxPictureSide || size->height > kMaxPictureSide) {
        engine::log(kTag, "picture from %s has no size up to %d a side", url.c_str(), kMaxPictureSide);
        return nullptr;
    }
    // The side limit alone is not enough: 4096 x 4096 at four bytes a pixel is 64 MiB.
    // decodeDownload knew only the general byte limit, so the pop-up's own, perhaps smaller, one
    // is applied here.
    if (!engine::fitsDecoded(*size, maxBytes)) {
        engine::log(kTag, "picture from %s is %u x %u, more than its %zu bytes", url.c_str(), size->width,
                    size->height, maxBytes);
        return nullptr;
    }
    if (!picture.error.empty())
        engine::log(kTag, "%s", picture.error.c_str());
    std::shared_ptr<engine::Texture> texture;
    // The image is moved out, so a DecodedPicture serves one call only.
    if (!picture.image.empty() && picture.encoded) {
        // The callback keeps its own share of the encoded bytes, because it may run long after the
        // answer and the DecodedPicture are gone.
        auto encoded = picture.encoded;
        texture =
            engine::TextureCache::get().addImage(url, std::move(picture.image), [encoded, url, maxBytes] {
                return engine::Image::fromBytes(*encoded, url, maxBytes);
            });
    }
    // Covers both a decode that gave no image, where `texture` was never set, and a texture that
    // came out empty.
    if (!texture || texture->empty()) {
        engine::log(kTag, "picture from %s does not decode", url.c_str());
        return nullptr;
    }
    return texture;
}

// Runs off the main thread, so it writes only to `picture` and leaves the decoder's error there
// for pictureFromResponse to log. On a failed request `picture` stays as it was.
void decodeDownload(const engine::HttpResponse& response, const std::string& url, DecodedPicture& picture) {
    if (!response.succeeded() || response.body.empty())
        return;
    picture.image =
        engine::Image::decode(response.body, url, engine::kMaxDownloadedPictureBytes, picture.error);
    // Done here so that the main thread is spared the pass over the pixels.
    picture.image.premultiply();
    if (!picture.image.empty())
        picture.encoded = std::make_shared<const std::vector<uint8_t>>(response.body);
}

std::shared_ptr<engine::Texture> savedPicture(const std::string& name) {
    // Read past the texture cache: the file is rewritten under the same name turn after turn.
    return engine::Texture::snapshotOf(engine::Files::get().writablePath() + name,
                                       engine::kMaxDownloadedPictureBytes);
}

// The frame is read first because setTexture may change the sprite's size. The picture is
// stretched to fit: a 300 x 200 download in a 100 x 100 frame is drawn 100 x 100.
void showPicture(engine::Sprite& sprite, std::shared_ptr<engine::Texture> texture) {
    engine::Size frame = sprite.contentSize();
    sprite.setTexture(std::move(texture));
    sprite.setContentSize(frame);
}

void logFeedFailure(const engine::HttpResponse& response) {
    // The cast is needed because %lu expects exactly an unsigned long among variadic arguments.
    engine::log(kTag, "onHttpRequestCompleted - Response code: %lu",
                static_cast<unsigned long>(response.status));
    engine::log(kTag, "onHttpRequestCompleted - Response failed");
    engine::log(kTag, "onHttpRequestCompleted - Error buffer: %s", response.error.c_str());
}

} // namespace promo
