#include "game/promo/Feeds.h"

#include "engine/net/HttpResponse.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/Files.h"
#include "engine/system/Log.h"
#include "game/app/Config.h"
#include "game/app/Globals.h"

#include <rapidjson/document.h>

#include <cstdio>

namespace promo {
namespace {

constexpr const char* kTag = "promo";

const char* text(const rapidjson::Value& object, const char* member) {
    auto it = object.FindMember(member);
    if (it == object.MemberEnd() || !it->value.IsString())
        return nullptr;
    return it->value.GetString();
}

} // namespace

std::string endpoint(const char* path) {
    return promoServiceHost + path;
}

std::string writeFeedFile(const std::vector<uint8_t>& body, const std::string& name) {
    std::string path = engine::Files::get().writablePath() + name;
    if (!engine::Files::get().writeBytes(path, body.data(), body.size()))
        return {};
    engine::log(kTag, "Path= %s", path.c_str());
    return path;
}

std::string readFeedFile(const std::string& name) {
    return engine::Files::get().readText(engine::Files::get().writablePath() + name).value_or("");
}

int loadGameList(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        engine::log(kTag, "game list is not a JSON object");
        return 0;
    }
    auto list = doc.FindMember("moregame");
    if (list == doc.MemberEnd() || !list->value.IsArray()) {
        engine::log(kTag, "game list has no \"moregame\" array");
        return 0;
    }
    const auto& games = list->value;
    int count = static_cast<int>(std::min<rapidjson::SizeType>(games.Size(), kWebEntries));
    // Check every entry before storing any, so a bad entry cannot leave the tables half new.
    for (int i = 0; i < count; ++i) {
        const auto& g = games[static_cast<rapidjson::SizeType>(i)];
        if (!g.IsObject() || !text(g, "icon") || !text(g, "ituneslink") || !text(g, "appname")) {
            engine::log(kTag, "game list entry %d is not three texts", i);
            return 0;
        }
    }
    // A shorter list than the last one must not leave the old games in the places after it,
    // nor old icons anywhere: each one is downloaded again for the new list.
    for (int i = count; i < kWebEntries; ++i) {
        webStrIconURL[i].clear();
        webStrMoregameURL[i].clear();
        webStrName[i].clear();
    }
    webTexture.fill(nullptr);
    for (int i = 0; i < count; ++i) {
        const auto& g = games[static_cast<rapidjson::SizeType>(i)];
        webStrIconURL[i] = text(g, "icon");
        webStrMoregameURL[i] = text(g, "ituneslink");
        webStrName[i] = text(g, "appname");
        engine::log(kTag, "URL Value icon is%d: %s", i, webStrIconURL[i].c_str());
        engine::log(kTag, "URL Value ituneslink is%d: %s", i, webStrMoregameURL[i].c_str());
        engine::log(kTag, "URL Value appname is%d: %s", i, webStrName[i].c_str());
    }
    return count;
}

std::optional<PosterEntry> readPoster(const std::string& json, int turn, int orientation) {
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError() || !doc.IsObject())
        return std::nullopt;
    std::string member = "banner" + std::to_string(posterTurn(turn));
    auto list = doc.FindMember(member.c_str());
    if (list == doc.MemberEnd() || !list->value.IsArray() || list->value.Empty())
        return std::nullopt;
    // Each element overwrites the one before: the last counts.
    const auto& last = list->value[list->value.Size() - 1];
    if (!last.IsObject())
        return std::nullopt;
    const char* picture = text(last, orientation == 1 ? "bannerlandscape" : "bannerportrait");
    const char* link = text(last, "ituneslink");
    if (!picture || !link)
        return std::nullopt;
    return PosterEntry{picture, link};
}

int posterTurn(int stored) {
    return stored >= 1 && stored <= kPosterTurns ? stored : 1;
}

int nextPosterTurn(int turn) {
    return posterTurn(turn) == kPosterTurns ? 1 : posterTurn(turn) + 1;
}

std::string posterFileName(int turn) {
    char name[32];
    std::snprintf(name, sizeof name, "webPoster%d.png", posterTurn(turn));
    return name;
}

std::shared_ptr<engine::Texture> pictureFromResponse(const engine::HttpResponse& response,
                                                     const std::string& url) {
    if (!response.succeeded() || response.body.empty())
        return nullptr;
    auto texture = engine::TextureCache::get().addImage(url, response.body);
    if (!texture || texture->empty()) {
        engine::log(kTag, "picture from %s does not decode", url.c_str());
        return nullptr;
    }
    return texture;
}

std::shared_ptr<engine::Texture> savedPicture(const std::string& name) {
    // Read past the texture cache: the file is rewritten under the same name turn after turn.
    engine::Image image = engine::Image::fromFile(engine::Files::get().writablePath() + name);
    if (image.empty())
        return nullptr;
    return std::make_shared<engine::Texture>(std::move(image));
}

void showPicture(engine::Sprite& sprite, std::shared_ptr<engine::Texture> texture) {
    engine::Size frame = sprite.contentSize();
    sprite.setTexture(std::move(texture));
    sprite.setContentSize(frame);
}

void logFeedFailure(const engine::HttpResponse& response) {
    engine::log(kTag, "onHttpRequestCompleted - Response code: %lu",
                static_cast<unsigned long>(response.status));
    engine::log(kTag, "onHttpRequestCompleted - Response failed");
    engine::log(kTag, "onHttpRequestCompleted - Error buffer: %s", response.error.c_str());
}

} // namespace promo
