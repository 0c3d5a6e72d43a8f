// A promotion web service on this machine, for playing and testing the game's promotion pop-ups
// without the maker's real one: `donut-kitchen --promo-host http://127.0.0.1:PORT`.
#include "tools/promo-service/Catalogue.h"
#include "tools/promo-service/HttpServer.h"
#include "tools/promo-service/Pictures.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace {

// Write end of the stop pipe. It is global because a signal handler receives nothing but the
// signal number, and it stays -1 until main has made the pipe.
int stopWrite = -1;

// Does nothing but write one byte, since write() is async-signal-safe while stdio and allocation
// are not. The read end of the pipe is what main hands to server.run.
void requestStop(int) {
    char byte = 0;
    [[maybe_unused]] ssize_t ignored = ::write(stopWrite, &byte, 1);
}

// Request paths are the client's bytes: control characters stay out of the terminal.
std::string printable(std::string text) {
    // The cast matters where char is signed: byte 0xC3 would be -61, compare below 0x20 and turn
    // into '?'. With it, bytes from 0x80 up pass unchanged.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return text;
}

void usage(const char* program, FILE* to) {
    std::fprintf(to,
                 "Usage: %s [--port N] [--pack DIR]\n"
                 "Serves the game's promotion feeds (16 games, five posters, the new game) and their\n"
                 "pictures on 127.0.0.1, with every link pointing back at itself.\n"
                 "  --port N    port to listen on; 0 (the default) takes a free one\n"
                 "  --pack DIR  the asset pack the pictures are drawn from (default: the build's)\n"
                 "  --help      show this text\n"
                 "It prints \"listening on http://127.0.0.1:PORT\" once it answers, then a line per\n"
                 "request; Ctrl+C or SIGTERM stops it.\n",
                 program);
}

} // namespace

int main(int argc, char** argv) {
    long port = 0;
    std::string pack = DK_PACK_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Accepts both spellings of an option. For "--port=8080" it skips 6 + 1 characters and
        // returns "8080"; for "--port 8080" it advances i so the loop does not read the value as
        // an option. A trailing "--port" with no value gives null and ends up as an unknown
        // option.
        auto value = [&](const std::string& name) -> const char* {
            if (arg.starts_with(name + "="))
                return argv[i] + name.size() + 1;
            if (arg == name && i + 1 < argc)
                return argv[++i];
            return nullptr;
        };
        if (arg == "--help") {
            usage(argv[0], stdout);
            return 0;
        }
        if (const char* v = value("--port")) {
            char* end = nullptr;
            port = std::strtol(v, &end, 10);
            // An empty value needs its own test, because strtol then leaves end at the terminator
            // and returns 0. "80x" stops at the x, and an overflowing number is clamped to a long
            // limit, which the range test rejects.
            if (*v == '\0' || *end != '\0' || port < 0 || port > 65535) {
                std::fprintf(stderr, "%s: bad port %s\n", argv[0], v);
                return 2;
            }
        } else if (const char* v = value("--pack")) {
            pack = v;
        } else {
            std::fprintf(stderr, "%s: unknown option %s\n\n", argv[0], arg.c_str());
            usage(argv[0], stderr);
            return 2;
        }
    }
    if (!std::filesystem::exists(pack + "/main_bg.png")) {
        std::fprintf(stderr, "%s: no asset pack at %s (build the asset_pack target or pass --pack)\n",
                     argv[0], pack.c_str());
        return 2;
    }

    int stopPipe[2];
    if (::pipe(stopPipe) != 0) {
        std::perror("pipe");
        return 1;
    }
    // Set before the handlers are installed, so a signal never finds the descriptor still at -1.
    stopWrite = stopPipe[1];
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // By default, writing to a connection the client has closed would kill the process; ignored,
    // the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        promoservice::HttpServer server(static_cast<uint16_t>(port));
        // Asks the server for its port because the requested one may be 0. The catalogue needs
        // this address, so the server is constructed first.
        const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
        const promoservice::Catalogue catalogue(base, pack);
        // Everything is drawn: the rest of the run answers from memory.
        promoservice::releaseFontCaches();
        std::printf("listening on %s\n", base.c_str());
        // Stdout is fully buffered when it is not a terminal, so without the flush a script
        // waiting for the address might not see it.
        std::fflush(stdout);
        server.run(
            [&](const promoservice::Request& request) {
                promoservice::Response response = catalogue.answer(request.path);
                std::printf("%s %s %d %zu bytes\n", printable(request.method).c_str(),
                            printable(request.path).c_str(), response.status, response.body.size());
                std::fflush(stdout);
                return response;
            },
            stopPipe[0]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    std::printf("stopped\n");
    return 0;
}
