#include "client/config.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "client/leading_number.h"
#include "game/asset_paths.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// No graphics card takes a larger texture edge; a larger limit would limit nothing.
constexpr int32_t kLargestTextureSize = 16384;

bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The one reading rule for every number in the file: the whole value is a decimal integer (an
// optional sign, then digits, nothing after them) from `lowest` to `highest`.
bool ReadWholeNumber(const std::string& text, int32_t lowest, int32_t highest, int32_t& value)
{
    size_t pos = 0;
    int32_t read = 0;
    if (text.empty() || IsTrimmed(text[0]) || !ScanInteger(text, pos, read) || pos != text.size()) {
        return false;
    }
    if (read < lowest || read > highest) {
        return false;
    }
    value = read;
    return true;
}

// A switch of two words: `offWord` turns it off, `onWord` on, and an empty value leaves it on as
// it always has. Any other word is named with its line and the setting stays as it was.
void ReadSwitch(const std::string& path, int lineNumber, const std::string& key, const std::string& value,
                const char* offWord, const char* onWord, bool& setting)
{
    if (value == offWord) {
        setting = false;
    } else if (value == onWord || value.empty()) {
        setting = true;
    } else {
        std::fprintf(stderr, "[config] %s:%d %s '%s' is not %s or %s; keeping %s\n", path.c_str(), lineNumber,
                     key.c_str(), value.c_str(), offWord, onWord, setting ? onWord : offWord);
    }
}

// Why a `server` value cannot be joined before any name is looked up, or empty when it may be:
// a port that is not read whole, or no host. Only the lookup itself, when joining, can say more.
std::string ServerValueProblem(const std::string& value)
{
    if (value.empty()) {
        return "";
    }
    const size_t colon = value.rfind(':');
    const std::string host = colon == std::string::npos ? value : value.substr(0, colon);
    int32_t port = 0;
    if (colon != std::string::npos && !ReadWholeNumber(value.substr(colon + 1), 1, 65535, port)) {
        return "has no port 1..65535 after its ':'";
    }
    std::string trimmedHost = host;
    TrimWhitespace(trimmedHost);
    if (trimmedHost.empty()) {
        return "names no host";
    }
    return "";
}

}  // namespace

void TrimWhitespace(std::string& text)
{
    size_t end = text.size();
    while (end > 0 && IsTrimmed(text[end - 1])) {
        --end;
    }
    size_t begin = 0;
    while (begin < end && IsTrimmed(text[begin])) {
        ++begin;
    }
    text = text.substr(begin, end - begin);
}

std::string FindConfigFile(const std::string& exeDir, const std::string& fileName)
{
    if (exeDir.empty()) {
        return fileName;
    }
    const std::string beside = JoinPath(exeDir, fileName);
    if (IsRegularFile(beside)) {
        return beside;
    }
    if (IsRegularFile(fileName)) {
        return fileName;
    }
    return beside;
}

Config LoadConfig(const std::string& fileName)
{
    return LoadConfigFile(FindConfigFile(ExeDir(), fileName));
}

Config LoadConfigFile(const std::string& path)
{
    Config config;
    config.path = path;
    std::ifstream file(path);
    if (!file) {
        std::printf("[config] no %s; using built-in defaults\n", path.c_str());
        return config;
    }

    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        // A file saved by an editor that marks UTF-8 starts with the mark: it is no part of the key.
        if (lineNumber == 1 && line.rfind(kByteOrderMark, 0) == 0) {
            line.erase(0, sizeof(kByteOrderMark) - 1);
        }
        const size_t comment = line.find('#');
        if (comment != std::string::npos) {
            line.resize(comment);
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            TrimWhitespace(line);
            if (!line.empty()) {
                std::fprintf(stderr, "[config] %s:%d ignored, expected key = value\n", path.c_str(),
                             lineNumber);
            }
            continue;
        }
        std::string key = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        TrimWhitespace(key);
        TrimWhitespace(value);
        if (key.empty()) {
            std::fprintf(stderr, "[config] %s:%d ignored, no key before '='\n", path.c_str(), lineNumber);
            continue;
        }

        if (key == "server") {
            const std::string problem = ServerValueProblem(value);
            if (problem.empty()) {
                config.server = value;
            } else {
                std::fprintf(stderr, "[config] %s:%d server '%s' %s; keeping '%s'\n", path.c_str(), lineNumber,
                             value.c_str(), problem.c_str(), config.server.c_str());
            }
        } else if (key == "server_name") {
            config.serverName = value;
        } else if (key == "menu_style") {
            ReadSwitch(path, lineNumber, key, value, "classic", "painted", config.paintedMenu);
        } else if (key == "lighting") {
            ReadSwitch(path, lineNumber, key, value, "fast", "full", config.fullLighting);
        } else if (key == "tracers") {
            ReadSwitch(path, lineNumber, key, value, "instant", "drawn", config.drawnTracers);
        } else if (key == "frustum_cull") {
            ReadSwitch(path, lineNumber, key, value, "off", "on", config.frustumCulling);
        } else if (key == "depth_prepass") {
            ReadSwitch(path, lineNumber, key, value, "off", "on", config.depthPrepass);
        } else if (key == "texture_size") {
            // Empty, like 0, sets no limit.
            if (value.empty()) {
                config.textureSize = 0;
            } else if (!ReadWholeNumber(value, 0, kLargestTextureSize, config.textureSize)) {
                std::fprintf(stderr,
                             "[config] %s:%d texture_size '%s' is not a texture size (0..%d, 0 for no limit); "
                             "keeping %d\n",
                             path.c_str(), lineNumber, value.c_str(), kLargestTextureSize, int(config.textureSize));
            }
        } else if (key == "account_host") {
            config.accountHost = value;
        } else if (key == "account_port") {
            int32_t port = 0;
            if (ReadWholeNumber(value, 1, 65535, port)) {
                config.accountPort = static_cast<uint32_t>(port);
            } else {
                std::fprintf(stderr, "[config] %s:%d account_port '%s' is not a port (1..65535); keeping %u\n",
                             path.c_str(), lineNumber, value.c_str(), unsigned(config.accountPort));
            }
        } else if (key == "account_key") {
            config.accountKey = value;
        } else if (key == "max_clients_per_address") {
            int32_t limit = 0;
            if (ReadWholeNumber(value, 0, 256, limit)) {
                config.maxClientsPerAddress = limit;
            } else {
                std::fprintf(stderr,
                             "[config] %s:%d max_clients_per_address '%s' is not a number of players (0..256, 0 for "
                             "no limit); keeping %d\n",
                             path.c_str(), lineNumber, value.c_str(), int(config.maxClientsPerAddress));
            }
        } else {
            std::fprintf(stderr, "[config] %s:%d unknown setting '%s'\n", path.c_str(), lineNumber,
                         key.c_str());
        }
    }

    config.loaded = true;
    const std::string named = config.serverName.empty() ? "" : " (" + config.serverName + ")";
    std::printf("[config] %s: server '%s'%s\n", path.c_str(), config.server.c_str(), named.c_str());
    return config;
}
