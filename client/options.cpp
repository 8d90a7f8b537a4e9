/*
 * Turns the command line into Options. Each word is tried against the option words in order; an
 * option with a value takes the following word, whatever it is. The first word that starts with
 * '-' and is no option word is kept for main, which prints UnknownOptionLine, listing every option
 * word, and exits. Words that start with no '-' and match nothing are passed over.
 */
#include "client/options.h"

#include <iterator>
#include <string_view>

#include "client/leading_number.h"

namespace {

// Every option word, in the order the parser tries them.
constexpr std::string_view kOptionWords[] = {
    "--capture", "--camera", "--frames", "--demo", "--rifle", "--shotgun", "--torso", "--bands", "--smooth",
    "--server", "--connect", "--bots", "--bot-rooms", "--autohost", "--autohost-delay", "--map", "--add-bots",
    "--bot-skill", "--buy", "--buy-all", "--hat", "--own-all", "--skin", "--seconds", "--console",
    "--lighting", "--profile-phases", "--size", "--prepass", "--texcap", "--cullcell", "--no-map",
    "--map-depth-only", "--profile", "--join", "--loadout", "--shop", "--shop-demo", "--shop-offer",
    "--shop-buy", "--armor", "--weapon"};

bool IsOptionWord(std::string_view word)
{
    // A value option given as the last word matches no branch, yet is still an option word, so it
    // is ignored rather than reported.
    for (const std::string_view option : kOptionWords) {
        if (word == option) return true;
    }
    return false;
}

// "%dx%d": each part that reads replaces its field; after the first part that fails nothing more
// is read.
void ReadSize(std::string_view text, Options& options)
{
    // For example, "1280x720" sets width 1280 and height 720, "1280" or "1280x" sets only the
    // width, and "x720" changes nothing.
    size_t pos = 0;
    int32_t width = 0;
    if (!ScanInteger(text, pos, width)) {
        return;
    }
    options.width = width;
    if (pos >= text.size() || text[pos] != 'x') {
        return;
    }
    ++pos;
    int32_t height = 0;
    if (ScanInteger(text, pos, height)) {
        options.height = height;
    }
}

}  // namespace

Options ParseCommandLine(int argc, const char* const* argv)
{
    Options options;
    // Only the program's name: every option keeps its default.
    if (argc < 2 || argv == nullptr) {
        return options;
    }
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) {
            continue;
        }
        const std::string_view word = argv[i];
        // Options that take a value consume the next word only when there is one.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        const std::string_view text = value ? std::string_view(value) : std::string_view();
        // Moving i past the value here, together with the loop's own step, keeps the value from
        // being read as a word of its own.
        auto takes = [&](const char* name) {
            if (word != name || value == nullptr) {
                return false;
            }
            ++i;
            return true;
        };

        if (takes("--capture")) {
            options.capturePath = text;
        } else if (takes("--camera")) {
            options.camera = text;
        } else if (takes("--frames")) {
            options.frames = LeadingInteger(text);
        } else if (word == "--demo") {
            options.demo = true;
        } else if (word == "--rifle") {
            options.rifle = true;
        } else if (word == "--shotgun") {
            options.shotgun = true;
        } else if (takes("--torso")) {
            options.torso = LeadingInteger(text);
        } else if (takes("--bands")) {
            options.bands = LeadingInteger(text);
        } else if (takes("--smooth")) {
            options.smooth = LeadingInteger(text);
        } else if (word == "--server") {
            options.server = true;
        } else if (takes("--connect")) {
            options.connectAddress = text;
        } else if (takes("--bots")) {
            options.bots = LeadingInteger(text);
        } else if (takes("--bot-rooms")) {
            options.botRooms = LeadingInteger(text);
        } else if (word == "--autohost") {
            options.autohost = true;
        } else if (takes("--autohost-delay")) {
            options.autohostDelay = LeadingDecimal(text);
        } else if (takes("--map")) {
            options.map = LeadingInteger(text);
        } else if (takes("--add-bots")) {
            options.addBots = LeadingInteger(text);
        } else if (takes("--bot-skill")) {
            options.botSkill = LeadingInteger(text);
        } else if (takes("--buy")) {
            options.buy = LeadingInteger(text);
        } else if (word == "--buy-all") {
            options.buyAll = true;
        } else if (takes("--hat")) {
            options.hat = text;
        } else if (word == "--own-all") {
            options.ownAll = true;
        } else if (takes("--skin")) {
            options.skin = text;
        } else if (takes("--seconds")) {
            options.seconds = LeadingDecimal(text);
        } else if (word == "--console") {
            options.console = true;
        } else if (takes("--lighting")) {
            // Any value but "fast" selects 1.
            options.lighting = text == "fast" ? 0 : 1;
        } else if (word == "--profile-phases") {
            options.profilePhases = true;
        } else if (takes("--size")) {
            ReadSize(text, options);
        } else if (takes("--prepass")) {
            options.prepass = LeadingInteger(text);
        } else if (takes("--texcap")) {
            options.texcap = LeadingInteger(text);
        } else if (takes("--cullcell")) {
            options.cullcell = NarrowToFloat(LeadingDecimal(text));
        } else if (word == "--no-map") {
            options.noMap = true;
        } else if (word == "--map-depth-only") {
            options.mapDepthOnly = true;
        } else if (word == "--profile") {
            options.profile = true;
        } else if (word == "--join") {
            options.join = true;
        } else if (word == "--loadout") {
            options.loadout = true;
        } else if (word == "--shop") {
            options.shop = true;
        } else if (word == "--shop-demo") {
            // --shop-demo also opens the shop, and --shop-buy sets both flags.
            options.shop = true;
            options.shopDemo = true;
        } else if (takes("--shop-offer")) {
            options.shopOffer = text;
        } else if (takes("--shop-buy")) {
            options.shop = true;
            options.shopDemo = true;
            options.shopBuy = LeadingInteger(text);
        } else if (takes("--armor")) {
            options.armor = LeadingInteger(text);
        } else if (takes("--weapon")) {
            options.weapon = LeadingInteger(text);
        } else if (!word.empty() && word[0] == '-' && !IsOptionWord(word) && options.unknownOption.empty()) {
            options.unknownOption = word;
        }
    }
    return options;
}

std::string UnknownOptionLine(const std::string& word)
{
    // A single line for stderr; fputs adds no newline, so the text ends with one.
    std::string line = "[options] unknown option '" + word + "'; the options are";
    for (size_t i = 0; i < std::size(kOptionWords); ++i) {
        // The list reads " --capture, --camera, ..." with a space before the first word and commas
        // between the rest.
        line += i == 0 ? " " : ", ";
        line += kOptionWords[i];
    }
    return line + "\n";
}
