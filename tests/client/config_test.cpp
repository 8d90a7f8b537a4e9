/*
 * Tests the client's config reader: its built-in defaults, the missing-file notice, line-by-line
 * parsing of key = value text, the search for where the file lives, and whitespace trimming. Each
 * parsing case writes its text into a fresh temporary folder, loads it with LoadConfigFile and
 * captures both output streams. It then checks three things: the settings against a default Config
 * with the case's changes applied, each rejected line's report on standard error, and the single
 * summary line on standard output. A rejected line never stops the reading, and each rejected
 * value leaves the setting as it was before that line.
 */
#include "client/config.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

// Compares only the settings; loaded and path are left out because the tests check those
// separately, so a loaded file can still equal a plain default Config.
bool SameConfigValues(const Config& a, const Config& b)
{
    return a.server == b.server && a.serverName == b.serverName && a.paintedMenu == b.paintedMenu &&
           a.fullLighting == b.fullLighting && a.drawnTracers == b.drawnTracers &&
           a.frustumCulling == b.frustumCulling && a.depthPrepass == b.depthPrepass &&
           a.textureSize == b.textureSize && a.accountHost == b.accountHost &&
           a.accountPort == b.accountPort && a.accountKey == b.accountKey &&
           a.maxClientsPerAddress == b.maxClientsPerAddress;
}

// Pins the defaults that the parsing cases build on, such as port 8443, texture size 1024 and an
// empty account host and key.
TEST(Config, DefaultsKeepTheAccountServiceOff)
{
    const Config config;
    EXPECT_EQ(config.server, "");
    EXPECT_FALSE(config.paintedMenu);
    EXPECT_TRUE(config.fullLighting);
    EXPECT_TRUE(config.drawnTracers);
    EXPECT_TRUE(config.frustumCulling);
    EXPECT_TRUE(config.depthPrepass);
    EXPECT_EQ(config.textureSize, 1024);
    EXPECT_EQ(config.accountHost, "");
    EXPECT_EQ(config.accountPort, 8443u);
    EXPECT_EQ(config.accountKey, "");
    EXPECT_EQ(config.maxClientsPerAddress, 8);
    EXPECT_FALSE(config.loaded);
}

TEST(Config, MissingFileGivesTheDefaultsAndSaysSo)
{
    // A fresh folder guarantees that config.txt does not exist there.
    testsupport::TempFolder folder;
    const std::string path = folder.Path() + "/config.txt";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const Config config = LoadConfigFile(path);
    // A missing file is not an error: nothing goes to standard error, a notice goes to standard
    // output, loaded stays false and path still records where the reader looked.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[config] no " + path + "; using built-in defaults\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(config.loaded);
    EXPECT_EQ(config.path, path);
    EXPECT_TRUE(SameConfigValues(config, Config{}));
}

TEST(Config, LinesKeysAndValues)
{
    // Each case lists only its departures from the defaults, so a value the file rejects shows up
    // as an unchanged default.
    struct Case {
        const char* what;
        const char* text;
        std::function<void(Config&)> expect;  // the changes from the defaults
        const char* errors;                   // standard error, "@" standing for the path
        const char* summary;                  // the closing line's tail after "<path>: "
    };
    const Case cases[] = {
        {"empty file", "", [](Config&) {}, "", "server ''"},
        {"every key",
         "server = 10.0.0.2:27015\nserver_name = Home Base\nmenu_style = painted\nlighting = "
         "fast\ntracers = instant\nfrustum_cull = off\ndepth_prepass = off\ntexture_size = "
         "512\naccount_host = accounts.example\naccount_port = 9443\naccount_key = ab/c+d= \n",
         [](Config& c) {
             // The trailing blank after "ab/c+d=" is trimmed while the '=' characters inside the
             // key are kept; max_clients_per_address is left out here and has its own cases.
             c.server = "10.0.0.2:27015";
             c.serverName = "Home Base";
             c.paintedMenu = true;
             c.fullLighting = false;
             c.drawnTracers = false;
             c.frustumCulling = false;
             c.depthPrepass = false;
             c.textureSize = 512;
             c.accountHost = "accounts.example";
             c.accountPort = 9443;
             c.accountKey = "ab/c+d=";
         },
         "", "server '10.0.0.2:27015' (Home Base)"},
        {"comment cut, value trimmed", "lighting = fast   # quicker on laptops\n",
         [](Config& c) { c.fullLighting = false; }, "", "server ''"},
        {"only the exact words switch off",
         "lighting = fast\nlighting = Fast\ntracers = instant\ntracers = INSTANT\ndepth_prepass =\nmenu_style = "
         "classic\n",
         [](Config& c) {
             // Only the exact lowercase words change a setting, and "Fast" and "INSTANT" are
             // reported while the earlier values stand; an empty depth_prepass and "classic" leave
             // their defaults without any report.
             c.fullLighting = false;
             c.drawnTracers = false;
         },
         "[config] @:2 lighting 'Fast' is not fast or full; keeping fast\n"
         "[config] @:4 tracers 'INSTANT' is not instant or drawn; keeping instant\n",
         "server ''"},
        {"any other menu style paints the menu", "menu_style = \n",
         [](Config& c) { c.paintedMenu = true; }, "", "server ''"},
        {"empty texture size is 0", "texture_size =\n", [](Config& c) { c.textureSize = 0; }, "",
         "server ''"},
        {"a byte-order mark before the first line is read past", "\xEF\xBB\xBFserver = 10.0.0.2\nlighting = fast\n",
         [](Config& c) {
             // The byte-order mark is skipped, so the first key reads as "server" rather than as
             // an unknown setting.
             c.server = "10.0.0.2";
             c.fullLighting = false;
         },
         "", "server '10.0.0.2'"},
        {"a byte-order mark before an empty first line", "\xEF\xBB\xBF\r\nserver = a\n",
         [](Config& c) { c.server = "a"; }, "", "server 'a'"},
        {"numbers are read whole or named with what is kept",
         "account_port = 8443abc\ntexture_size = 512px\ntexture_size = -7\ntexture_size = 99999999999\n"
         "texture_size = 2048\naccount_port = 9443 \naccount_port = 94 43\ntexture_size = 0\n",
         [](Config& c) {
             // Traced: the port's default 8443 is kept past "8443abc". Texture 1024 is kept past
             // "512px", "-7" and "99999999999", then 2048 is accepted. The port "9443 " is
             // accepted after trimming, "94 43" is rejected keeping 9443, and texture 0 is
             // accepted last.
             c.accountPort = 9443;
             c.textureSize = 0;
         },
         "[config] @:1 account_port '8443abc' is not a port (1..65535); keeping 8443\n"
         "[config] @:2 texture_size '512px' is not a texture size (0..16384, 0 for no limit); keeping 1024\n"
         "[config] @:3 texture_size '-7' is not a texture size (0..16384, 0 for no limit); keeping 1024\n"
         "[config] @:4 texture_size '99999999999' is not a texture size (0..16384, 0 for no limit); keeping 1024\n"
         "[config] @:7 account_port '94 43' is not a port (1..65535); keeping 9443\n",
         "server ''"},
        {"a server whose port cannot be used is named and not offered",
         "server = localhost:99999\nserver = 10.0.0.2:27016\nserver = 10.0.0.3:27aa\nserver = :27015\n",
         [](Config& c) { c.server = "10.0.0.2:27016"; },
         "[config] @:1 server 'localhost:99999' has no port 1..65535 after its ':'; keeping ''\n"
         "[config] @:3 server '10.0.0.3:27aa' has no port 1..65535 after its ':'; keeping '10.0.0.2:27016'\n"
         "[config] @:4 server ':27015' names no host; keeping '10.0.0.2:27016'\n",
         "server '10.0.0.2:27016'"},
        {"a misspelt word is named and the setting kept",
         "menu_style = clasic\nlighting = fsat\ntracers = instnat\nfrustum_cull = of\ndepth_prepass = no\n"
         "menu_style = painted\nlighting = full\ntracers = drawn\nfrustum_cull = on\ndepth_prepass = on\n",
         [](Config& c) { c.paintedMenu = true; },
         "[config] @:1 menu_style 'clasic' is not classic or painted; keeping classic\n"
         "[config] @:2 lighting 'fsat' is not fast or full; keeping full\n"
         "[config] @:3 tracers 'instnat' is not instant or drawn; keeping drawn\n"
         "[config] @:4 frustum_cull 'of' is not off or on; keeping on\n"
         "[config] @:5 depth_prepass 'no' is not off or on; keeping on\n",
         "server ''"},
        {"a line without a key and a lone word are reported",
         "= value\n# a comment line\n\n   lonely  \n=novalue\n", [](Config&) {},
         "[config] @:1 ignored, no key before '='\n[config] @:4 ignored, expected key = value\n"
         "[config] @:5 ignored, no key before '='\n",
         "server ''"},
        {"ports that do not read or lie outside 1..65535 are named and ignored",
         "account_port = 70000\naccount_port = 0\naccount_port = -5\naccount_port = abc\naccount_port = banana\n"
         "account_port =\n",
         [](Config&) {},
         "[config] @:1 account_port '70000' is not a port (1..65535); keeping 8443\n"
         "[config] @:2 account_port '0' is not a port (1..65535); keeping 8443\n"
         "[config] @:3 account_port '-5' is not a port (1..65535); keeping 8443\n"
         "[config] @:4 account_port 'abc' is not a port (1..65535); keeping 8443\n"
         "[config] @:5 account_port 'banana' is not a port (1..65535); keeping 8443\n"
         "[config] @:6 account_port '' is not a port (1..65535); keeping 8443\n",
         "server ''"},
        {"a good port after a bad one", "account_port = 9443\naccount_port = 70000\naccount_port = 65535\n",
         [](Config& c) { c.accountPort = 65535; },
         "[config] @:2 account_port '70000' is not a port (1..65535); keeping 9443\n", "server ''"},
        {"a texture size that does not read is named and ignored", "texture_size = 512\ntexture_size = big\n",
         [](Config& c) { c.textureSize = 512; },
         "[config] @:2 texture_size 'big' is not a texture size (0..16384, 0 for no limit); keeping 512\n",
         "server ''"},
        {"a server's limit of players from one network address; 0 lifts it",
         "max_clients_per_address = 16\n", [](Config& c) { c.maxClientsPerAddress = 16; }, "", "server ''"},
        {"no limit per network address", "max_clients_per_address = 0\n",
         [](Config& c) { c.maxClientsPerAddress = 0; }, "", "server ''"},
        {"a per-address limit that is no number of players is named and ignored",
         "max_clients_per_address = 12\nmax_clients_per_address = -1\nmax_clients_per_address = 16 players\n"
         "max_clients_per_address = 300\n",
         [](Config& c) { c.maxClientsPerAddress = 12; },
         "[config] @:2 max_clients_per_address '-1' is not a number of players (0..256, 0 for no limit); keeping 12\n"
         "[config] @:3 max_clients_per_address '16 players' is not a number of players (0..256, 0 for no limit); "
         "keeping 12\n"
         "[config] @:4 max_clients_per_address '300' is not a number of players (0..256, 0 for no limit); keeping "
         "12\n",
         "server ''"},
        {"windows line endings", "server = host.lan:27020\r\nserver_name = LAN\r\n\r\n",
         [](Config& c) {
             // The CR before each LF is stripped, and the empty CRLF line is skipped without a
             // report.
             c.server = "host.lan:27020";
             c.serverName = "LAN";
         },
         "", "server 'host.lan:27020' (LAN)"},
        {"keys are case-sensitive", "LIGHTING = fast\nServer = x\n", [](Config&) {},
         "[config] @:1 unknown setting 'LIGHTING'\n[config] @:2 unknown setting 'Server'\n",
         "server ''"},
        {"the last of a repeated key wins", "server = a\nserver = b\n",
         [](Config& c) { c.server = "b"; }, "", "server 'b'"},
        {"blanks inside a value stay; a value may hold '='", "server_name =  My  = Server \n",
         [](Config& c) { c.serverName = "My  = Server"; }, "", "server '' (My  = Server)"},
        {"a last line without a newline", "# settings\nserver = last",
         [](Config& c) { c.server = "last"; }, "", "server 'last'"},
        {"a reported line does not stop the reading", "nonsense\nbogus = 1\ntracers = instant\n",
         [](Config& c) { c.drawnTracers = false; },
         "[config] @:1 ignored, expected key = value\n[config] @:2 unknown setting 'bogus'\n",
         "server ''"},
    };
    // Every case gets its own folder, so no file carries over from one case to the next.
    for (const Case& c : cases) {
        testsupport::TempFolder folder;
        const std::string path = folder.Path() + "/config.txt";
        testsupport::WriteTextFile(path, c.text);
        // Both streams are captured before loading so the reports and the summary can be compared
        // exactly.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const Config config = LoadConfigFile(path);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();

        // The expectation starts from the defaults and then takes the case's changes, the same way
        // the reader starts from defaults and applies each accepted line.
        Config expected;
        c.expect(expected);
        EXPECT_TRUE(SameConfigValues(config, expected)) << c.what;
        // Every case writes a file, so loaded is true even for an empty file or one whose lines
        // were all rejected.
        EXPECT_TRUE(config.loaded) << c.what;
        EXPECT_EQ(config.path, path) << c.what;
        std::string errors = c.errors;
        // Every "@" is replaced by the path. The search resumes after the inserted path, so an "@"
        // inside the path itself is not found again and the loop cannot run forever.
        for (size_t at = errors.find('@'); at != std::string::npos; at = errors.find('@', at)) {
            errors.replace(at, 1, path);
            at += path.size();
        }
        EXPECT_EQ(err, errors) << c.what;
        // The summary names the final server in quotes and, from the cases, adds the server name
        // in parentheses whenever that name is non-empty, even when the server is empty.
        EXPECT_EQ(out, "[config] " + path + ": " + c.summary + "\n") << c.what;
    }
}

// The lookup order under test: with no executable folder the name comes back as given; with one,
// the file beside the executable is returned when it exists or when neither candidate exists, and
// the other file is returned when only it exists.
TEST(Config, FileBesideTheExecutableFirstThenTheWorkingDirectory)
{
    testsupport::TempFolder exeDir;
    testsupport::TempFolder elsewhere;
    const std::string beside = exeDir.Path() + "/config.txt";
    // An absolute name stands in for a file in the working directory: it resolves on its own.
    const std::string other = elsewhere.Path() + "/other.txt";

    EXPECT_EQ(FindConfigFile("", "config.txt"), "config.txt");
    EXPECT_EQ(FindConfigFile(exeDir.Path(), "config.txt"), beside) << "neither exists";
    testsupport::WriteTextFile(other, "server = b\n");
    // Only the absolute file exists here, so it is chosen over the missing file beside the
    // executable.
    EXPECT_EQ(FindConfigFile(exeDir.Path(), other), other) << "only the other exists";
    testsupport::WriteTextFile(beside, "server = a\n");
    // Once the file beside the executable exists, it is the one returned.
    EXPECT_EQ(FindConfigFile(exeDir.Path(), "config.txt"), beside);
}

TEST(Config, TrimRemovesOnlyBlanksTabsAndLineEnds)
{
    // Only space, tab, CR and LF are stripped, and only at the ends: inner blanks, vertical tab
    // and form feed stay, and an empty string stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"  a b  ", "a b"},
        {"\tvalue\r\n", "value"},
        {"\vkept\f", "\vkept\f"},
        {"x", "x"},
    };
    for (const auto& [text, trimmed] : cases) {
        std::string value = text;
        TrimWhitespace(value);
        // The failure message quotes the input so that a failing case can be identified.
        EXPECT_EQ(value, trimmed) << '"' << text << '"';
    }
}

}  // namespace
