/*
 * Tests ParseCommandLine, which turns a program's argument words into an Options value, and
 * UnknownOptionLine, which builds the one-line message naming an unknown option. Each parse is
 * compared whole against an Options value, so a field that changes when it should not fails the
 * test as surely as one that stays put. The cases cover the defaults, each option with its values
 * and edge cases, how unknown words are handled and kept, the full list of known options in the
 * message, and reading decimals under a locale whose decimal separator is a comma.
 */
#include "client/options.h"

#include <algorithm>
#include <clocale>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Puts a program name in front of the words, as a real argument vector has, so the words under
// test sit at argv[1] onward.
Options ParseWords(std::initializer_list<const char*> words)
{
    std::vector<const char*> argv = {"zellwar"};
    argv.insert(argv.end(), words);
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(Options, DefaultsWithoutArguments)
{
    const Options options = ParseWords({});
    // Comparing with Options{} alone would pass after any change to the struct's defaults; the
    // field-by-field checks below pin each default value.
    EXPECT_EQ(options, Options{});
    EXPECT_EQ(options.frames, 60);
    EXPECT_EQ(options.torso, -1);
    EXPECT_EQ(options.bands, -1);
    EXPECT_EQ(options.smooth, -1);
    EXPECT_EQ(options.bots, 0);
    EXPECT_EQ(options.botRooms, 1);
    EXPECT_EQ(options.autohostDelay, 3.0);
    EXPECT_EQ(options.map, -1);
    EXPECT_EQ(options.botSkill, -1);
    EXPECT_EQ(options.buy, -1);
    EXPECT_EQ(options.seconds, 0.0);
    EXPECT_EQ(options.lighting, -1);
    EXPECT_EQ(options.prepass, -1);
    EXPECT_EQ(options.texcap, -1);
    EXPECT_EQ(options.cullcell, -1.0f);
    EXPECT_EQ(options.shopOffer, "random_head");
    EXPECT_EQ(options.shopBuy, -2);
    EXPECT_EQ(options.armor, 0);
    EXPECT_EQ(options.weapon, -1);
    EXPECT_FALSE(options.server);
    // No argument vector at all is no different.
    EXPECT_EQ(ParseCommandLine(0, nullptr), Options{});
}

TEST(Options, EachOptionAndItsEdgeCases)
{
    // Each case lists its words and a function that edits a default Options into the expected
    // result. Fields it leaves alone must keep their defaults, so one case checks every field at
    // once.
    struct Case {
        std::vector<const char*> words;
        // For example, {"--shop-buy", "-2"} only turns on shop and shopDemo, because -2 is already
        // shopBuy's default.
        std::function<void(Options&)> expect;  // the changes from the defaults
    };
    const Case cases[] = {
        // Every option once.
        {{"--capture", "shot.png", "--frames", "10"},
         [](Options& o) { o.capturePath = "shot.png"; o.frames = 10; }},
        {{"--camera", "2.5,1,1.6,75"}, [](Options& o) { o.camera = "2.5,1,1.6,75"; }},
        {{"--demo", "--rifle", "--shotgun"},
         [](Options& o) { o.demo = o.rifle = o.shotgun = true; }},
        {{"--torso", "2", "--bands", "4", "--smooth", "0"},
         [](Options& o) { o.torso = 2; o.bands = 4; o.smooth = 0; }},
        {{"--server", "--seconds", "5"}, [](Options& o) { o.server = true; o.seconds = 5.0; }},
        {{"--connect", "10.0.0.7:27016"}, [](Options& o) { o.connectAddress = "10.0.0.7:27016"; }},
        {{"--bots", "16", "--bot-rooms", "4"}, [](Options& o) { o.bots = 16; o.botRooms = 4; }},
        {{"--autohost", "--autohost-delay", "0.5", "--map", "1", "--add-bots", "3", "--bot-skill",
          "2"},
         [](Options& o) {
             o.autohost = true;
             o.autohostDelay = 0.5;
             o.map = 1;
             o.addBots = 3;
             o.botSkill = 2;
         }},
        {{"--buy", "3", "--buy-all"}, [](Options& o) { o.buy = 3; o.buyAll = true; }},
        {{"--hat", "top hat", "--own-all", "--skin", "neon"},
         [](Options& o) { o.hat = "top hat"; o.ownAll = true; o.skin = "neon"; }},
        {{"--console", "--profile", "--profile-phases"},
         [](Options& o) { o.console = o.profile = o.profilePhases = true; }},
        {{"--prepass", "0", "--texcap", "512", "--cullcell", "8.5"},
         [](Options& o) { o.prepass = 0; o.texcap = 512; o.cullcell = 8.5f; }},
        {{"--no-map", "--map-depth-only", "--join", "--loadout", "--shop"},
         [](Options& o) { o.noMap = o.mapDepthOnly = o.join = o.loadout = o.shop = true; }},
        {{"--shop-offer", "gold_crown"}, [](Options& o) { o.shopOffer = "gold_crown"; }},
        {{"--armor", "7", "--weapon", "5"}, [](Options& o) { o.armor = 7; o.weapon = 5; }},
        // A value option as the last word has no value and is skipped.
        {{"--bots"}, [](Options&) {}},
        {{"--server", "--seconds"}, [](Options& o) { o.server = true; }},
        // --lighting: exactly "fast" is the fast mode.
        {{"--lighting", "fast"}, [](Options& o) { o.lighting = 0; }},
        {{"--lighting", "Fast"}, [](Options& o) { o.lighting = 1; }},
        {{"--lighting", "full"}, [](Options& o) { o.lighting = 1; }},
        // --size reads "%dx%d": each part that reads is stored; the caller ignores parts <= 0.
        {{"--size", "1280x0"}, [](Options& o) { o.width = 1280; o.height = 0; }},
        {{"--size", "800x600"}, [](Options& o) { o.width = 800; o.height = 600; }},
        {{"--size", "1280"}, [](Options& o) { o.width = 1280; }},
        {{"--size", "1280X720"}, [](Options& o) { o.width = 1280; }},
        {{"--size", "x600"}, [](Options&) {}},
        // The shop demonstration.
        {{"--shop-buy", "3"}, [](Options& o) { o.shop = o.shopDemo = true; o.shopBuy = 3; }},
        {{"--shop-buy", "-2"}, [](Options& o) { o.shop = o.shopDemo = true; }},
        {{"--shop-demo"}, [](Options& o) { o.shop = o.shopDemo = true; }},
        // Words that are no option are skipped; the next word is looked at on its own. The first
        // of them that begins with '-' is kept, for the program to name it and stop.
        {{"--sever", "--server"}, [](Options& o) { o.server = true; o.unknownOption = "--sever"; }},
        {{"7", "--Server", "-server", "server"}, [](Options& o) { o.unknownOption = "--Server"; }},
        {{"server", "-x"}, [](Options& o) { o.unknownOption = "-x"; }},
        // A value is taken as it is, even when it looks like an option.
        {{"--hat", "--server"}, [](Options& o) { o.hat = "--server"; }},
        // Integers as atoi reads them; too large saturates instead of being undefined.
        {{"--frames", "abc"}, [](Options& o) { o.frames = 0; }},
        {{"--frames", "12abc"}, [](Options& o) { o.frames = 12; }},
        {{"--frames", "  -4"}, [](Options& o) { o.frames = -4; }},
        {{"--frames", "99999999999"},
         [](Options& o) { o.frames = std::numeric_limits<int32_t>::max(); }},
        {{"--bots", "-99999999999"},
         [](Options& o) { o.bots = std::numeric_limits<int32_t>::min(); }},
        // Decimals as atof reads them.
        {{"--seconds", "1.5s"}, [](Options& o) { o.seconds = 1.5; }},
        {{"--seconds", "2e1"}, [](Options& o) { o.seconds = 20.0; }},
        {{"--seconds", "abc"}, [](Options&) {}},
        {{"--autohost-delay", ".25"}, [](Options& o) { o.autohostDelay = 0.25; }},
        {{"--cullcell", "1e999"},
         [](Options& o) { o.cullcell = std::numeric_limits<float>::infinity(); }},
        // The last of a repeated option wins.
        {{"--armor", "1", "--armor", "3"}, [](Options& o) { o.armor = 3; }},
    };
    for (const Case& c : cases) {
        // Same vector as ParseWords builds, but from a runtime vector rather than an initializer
        // list.
        std::vector<const char*> argv = {"zellwar"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        // The case's words joined by spaces, printed on failure to show which row of the table
        // broke.
        std::string what;
        for (const char* word : c.words) {
            what += std::string(word) + " ";
        }
        Options expected;
        c.expect(expected);
        EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data()), expected) << what;
    }
}

// Each option is known, and the line that names an unknown one lists them all.
TEST(Options, EveryOptionIsKnownAndListedBesideAnUnknownOne)
{
    // Every option word the parser must accept, in the order the unknown-option line lists them.
    const char* const words[] = {
        "--capture", "--camera", "--frames", "--demo", "--rifle", "--shotgun", "--torso", "--bands", "--smooth",
        "--server", "--connect", "--bots", "--bot-rooms", "--autohost", "--autohost-delay", "--map", "--add-bots",
        "--bot-skill", "--buy", "--buy-all", "--hat", "--own-all", "--skin", "--seconds", "--console",
        "--lighting", "--profile-phases", "--size", "--prepass", "--texcap", "--cullcell", "--no-map",
        "--map-depth-only", "--profile", "--join", "--loadout", "--shop", "--shop-demo", "--shop-offer",
        "--shop-buy", "--armor", "--weapon"};
    const std::string line = UnknownOptionLine("--sever");
    // rfind with position 0 can only match at the start, so this is a starts-with check on the
    // message's fixed opening and its first two option names.
    EXPECT_EQ(line.rfind("[options] unknown option '--sever'; the options are --capture, --camera, ", 0), 0u) << line;
    EXPECT_EQ(line.back(), '\n');
    // The message is a single line: its only newline is the one that ends it.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    for (const char* word : words) {
        EXPECT_EQ(ParseWords({word}).unknownOption, "") << word;
        // A following "1" is a value for the options that take one; for flag options it is a word
        // that does not begin with '-', which is skipped and not recorded as unknown.
        EXPECT_EQ(ParseWords({word, "1"}).unknownOption, "") << word;
        // Each name must appear after a space and before a comma, except --weapon, which must end
        // the line; this also fixes --weapon as the last name listed.
        EXPECT_NE(line.find(std::string(" ") + word + (std::string(word) == "--weapon" ? "\n" : ",")),
                  std::string::npos) << word;
    }
}

TEST(Options, DecimalsReadTheSameUnderACommaLocale)
{
    // The name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next setlocale call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        // Machines without this locale skip the test instead of failing it.
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    }
    // Under de_DE the decimal separator is a comma, so a locale-aware reading of "1.5" would stop
    // at the dot and give 1.
    const Options options = ParseWords({"--seconds", "1.5", "--cullcell", "0.25"});
    // The locale is restored right after parsing, before any expectation runs, so the tests that
    // follow see the original locale whatever the results here.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(options.seconds, 1.5);
    EXPECT_EQ(options.cullcell, 0.25f);
}

}  // namespace
