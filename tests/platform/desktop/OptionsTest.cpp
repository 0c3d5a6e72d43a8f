/*
 * Feeds argument lists to the desktop option parser and checks either the options it returns or
 * the exact error text. Accepted rows pair the arguments with a predicate over the parsed options,
 * while rejected rows pair them with the message expected. The last table covers options that are
 * fine alone but contradict recording or replaying. An empty error means success, so the accepting
 * tests check it before they look at the options.
 */
#include "platform/desktop/Options.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::DesktopOptions;
using platform::parseOptions;

TEST(DesktopOptions, NoArgumentsGiveAPortraitTabletWindow) {
    auto r = parseOptions({});
    // Stops the test on an error, since the options below mean something only after a successful
    // parse.
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.width, 768);
    EXPECT_EQ(r.options.height, 1024);
    EXPECT_FALSE(r.options.zoom) << "the window picks the zoom that fits the screen";
    EXPECT_FALSE(r.options.headless);
    // Seconds and seed must read as not given here; the accepted values below include 0 for both.
    EXPECT_FALSE(r.options.seconds);
    EXPECT_FALSE(r.options.seed);
}

// One row of the accepting table. The arguments can't be empty, because the first one labels a
// failure.
struct Accepted {
    std::vector<std::string> args;
    // Looks at just the options its row is about, so a row needn't spell out the other defaults.
    std::function<bool(const DesktopOptions&)> check;
};

TEST(DesktopOptions, AcceptedValues) {
    // A value may follow as the next argument or after "=". Only the first "=" splits the two, so
    // the address ending in "?a=b" arrives whole in both forms. The larger seed is the highest
    // that fits 32 bits, and 0 is a valid number of seconds.
    const Accepted cases[] = {
        {{"--size", "1080x1920"}, [](auto& o) { return o.width == 1080 && o.height == 1920; }},
        {{"-h"}, [](auto& o) { return o.help; }},
        {{"--version"}, [](auto& o) { return o.version; }},
        {{"--size=1536x1024"}, [](auto& o) { return o.width == 1536 && o.height == 1024; }},
        {{"--zoom", "0.5"}, [](auto& o) { return o.zoom == 0.5; }},
        {{"--seconds", "0"}, [](auto& o) { return o.seconds == 0.0; }},
        {{"--seconds=2.5"}, [](auto& o) { return o.seconds == 2.5; }},
        {{"--seed", "0"}, [](auto& o) { return o.seed == 0u; }},
        {{"--seed", "4294967295"}, [](auto& o) { return o.seed == 4294967295u; }},
        {{"--promo-host", "https://example.org/?a=b"},
         [](auto& o) { return o.promoHost == "https://example.org/?a=b"; }},
        {{"--promo-host=https://example.org/?a=b"},
         [](auto& o) { return o.promoHost == "https://example.org/?a=b"; }},
        {{"--headless", "--debug", "--offline", "--demo", "--help", "--calm", "--parental-gate"},
         [](auto& o) {
             // The plain switches take no value and can all be given together.
             return o.headless && o.debug && o.offline && o.demo && o.help && o.calm && o.parentalGate;
         }},
        {{"--autoplay", "--shots", "out"}, [](auto& o) { return o.autoplay && o.shotsDir == "out"; }},
        {{"--screenshot", "a.png", "--script", "s.txt", "--log", "l.txt", "--data", "d", "--assets", "p"},
         [](auto& o) {
             // Every path given here must land in its own field, so two options mixed up would
             // show.
             return o.screenshot == "a.png" && o.script == "s.txt" && o.logFile == "l.txt" &&
                    o.dataDir == "d" && o.assetsDir == "p";
         }},
        {{"--headless", "--autoplay", "--record", "play.txt"},
         [](auto& o) { return o.autoplay && o.recordFile == "play.txt"; }},
        {{"--record", "p.txt", "--promo-host", "http://127.0.0.1:1", "--offline"},
         [](auto& o) { return o.recordFile == "p.txt" && o.offline; }},
        {{"--replay", "play.txt", "--shots", "s", "--data", "d", "--seconds", "3", "--screenshot", "a.png"},
         [](auto& o) { return o.replayFile == "play.txt" && o.shotsDir == "s" && o.seconds == 3.0; }},
        // The last of a repeated option wins, as a wrapper script appending its own expects.
        {{"--size", "100x100", "--size", "200x300"},
         [](auto& o) { return o.width == 200 && o.height == 300; }},
    };
    for (auto& c : cases) {
        auto r = parseOptions(c.args);
        EXPECT_EQ(r.error, "") << c.args[0];
        EXPECT_TRUE(c.check(r.options)) << c.args[0];
    }
}

TEST(DesktopOptions, RejectedArgumentsSayWhy) {
    // A missing value and a bad one give different messages: "--size" at the end needs WxH, while
    // "--screenshot=" has a value, the empty one, and that is refused. A value may begin with a
    // dash: in "--seconds -1" the "-1" is read as the value and then refused. Numbers must use up
    // the whole text, so "5s" fails, and 4294967296 is one more than a seed can hold.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"1080x1920"}, "unknown option 1080x1920"},
        {{"--size"}, "--size needs WxH"},
        {{"--headless", "--seconds"}, "--seconds needs N"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--size", "1080"}, "bad value for --size: \"1080\""},
        {{"--size", "0x100"}, "bad value for --size: \"0x100\""},
        {{"--size", "x1920"}, "bad value for --size: \"x1920\""},
        {{"--size", "1080x"}, "bad value for --size: \"1080x\""},
        {{"--size", "-5x10"}, "bad value for --size: \"-5x10\""},
        {{"--size", "10x10x10"}, "bad value for --size: \"10x10x10\""},
        {{"--size", "9000x100"}, "bad value for --size: \"9000x100\""},
        {{"--zoom", "0"}, "bad value for --zoom: \"0\""},
        {{"--zoom", "half"}, "bad value for --zoom: \"half\""},
        {{"--seconds", "-1"}, "bad value for --seconds: \"-1\""},
        {{"--seconds", "inf"}, "bad value for --seconds: \"inf\""},
        {{"--seconds", "nan"}, "bad value for --seconds: \"nan\""},
        {{"--seconds", "5s"}, "bad value for --seconds: \"5s\""},
        {{"--seed", "4294967296"}, "bad value for --seed: \"4294967296\""},
        {{"--seed", "-1"}, "bad value for --seed: \"-1\""},
        {{"--screenshot="}, "bad value for --screenshot: \"\""},
    };
    // The whole message is compared, so a change to its wording has to be made here too.
    for (auto& [args, error] : cases)
        EXPECT_EQ(parseOptions(args).error, error) << args[0];
}

// A replay is the recording's play: whatever would make it another is refused, not ignored.
TEST(DesktopOptions, ReplayAndRecordRefuseWhatContradictsThem) {
    // The beginning shared by the refusals below; each row adds the name of the option that
    // clashes with --replay.
    const std::string replayOnly =
        "--replay takes its input, size and settings from the recording: not with ";
    // The order of the options doesn't matter: "--seed 3" is refused though --replay only comes
    // after it. Recording with a promo host is refused just for want of --offline; the same pair
    // with --offline is among the accepted values. An empty replay name gets the ordinary bad
    // value message.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--replay", "p.txt", "--size", "100x100"}, replayOnly + "--size"},
        {{"--seed", "3", "--replay", "p.txt"}, replayOnly + "--seed"},
        {{"--replay", "p.txt", "--calm"}, replayOnly + "--calm"},
        {{"--replay", "p.txt", "--parental-gate"}, replayOnly + "--parental-gate"},
        {{"--replay", "p.txt", "--debug"}, replayOnly + "--debug"},
        {{"--replay", "p.txt", "--autoplay"}, replayOnly + "--autoplay"},
        {{"--replay", "p.txt", "--script", "s.txt"}, replayOnly + "--script"},
        {{"--replay", "p.txt", "--record", "q.txt"}, replayOnly + "--record"},
        {{"--replay", "p.txt", "--promo-host", "http://127.0.0.1:1"}, replayOnly + "--promo-host"},
        {{"--record", "p.txt", "--promo-host", "http://127.0.0.1:1"},
         "--record plays offline: leave out --promo-host or add --offline"},
        {{"--demo", "--record", "p.txt"}, "--record and --replay are for the game, not the demo"},
        {{"--replay", "p.txt", "--demo"}, "--record and --replay are for the game, not the demo"},
        {{"--replay="}, "bad value for --replay: \"\""},
    };
    for (auto& [args, error] : cases)
        EXPECT_EQ(parseOptions(args).error, error) << args[0] << " " << args[1];
}

} // namespace
