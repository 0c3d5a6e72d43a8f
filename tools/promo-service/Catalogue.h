#pragma once

#include "tools/promo-service/HttpServer.h"

#include <map>
#include <string>

namespace promoservice {

// The service's API, as the game asks for it.
inline constexpr const char* kGameListPath = "/webservice/api/moregames/28";
inline constexpr const char* kPosterPath = "/webservice/api/banner/28";
inline constexpr const char* kNewGamePath = "/webservice/api/singlegame/28";
inline constexpr int kGames = 16;
inline constexpr int kPosterTurns = 5;

// Text made safe to stand between double quotes in a JSON document.
std::string jsonString(const std::string& text);

// Everything the service answers, drawn once at start: the three feeds, the pictures they link
// to and a page for every store link, all linking back to `baseUrl` ("http://127.0.0.1:PORT").
class Catalogue {
public:
    Catalogue(const std::string& baseUrl, const std::string& packDir);

    // The answer for a path; 404 for a path it does not have.
    Response answer(const std::string& path) const;
    const std::map<std::string, Response>& routes() const { return routes_; }

private:
    std::map<std::string, Response> routes_;
};

} // namespace promoservice
