/*
 * Implements the match settings: names for modes and bot skills, clamps for lives and the
 * multiplier percent, formatting, parsing and stepping of the multiplier, and a fixed list of
 * built-in maps. Every function is a pure lookup or computation over constants. The only shared
 * data is the constant map table, which GetMapList, GetMapCount and GetMapInfo all read.
 */
#include "game/match_options.h"

#include "game/decimal_number.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

const MapInfo kMaps[] = {
    {"SUBLEVEL", "maps/Map One/map_one.glb", "maps/Map One/preview.png", 0},
    {"MESA", "maps/Map Two/Map_Two.glb", "maps/Map Two/preview.png", 1},
};
// The count is taken from the array itself, so a new row reaches every accessor.
constexpr int kMapCount = static_cast<int>(sizeof kMaps / sizeof kMaps[0]);

// 10,000 percent is a 100x multiplier, the upper bound of every clamp and step in this file.
constexpr int kMaxPercent = 10000;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The longest decimal number at `text`: [+|-]digits[.digits][(e|E)[+|-]digits], with digits on
// at least one side of the point; an exponent without digits is not part of it. Returns its
// length, 0 when there is none. Only '.' is a decimal point, whatever the locale says.
size_t ScanDecimal(const char* text)
{
    // Needs a NUL-terminated text, since each test stops at the first byte that is not a sign,
    // digit, point or exponent letter. For example, "1.5e" gives 3, "2E-3x" gives 4, ".5" gives 2,
    // and "." or "+" gives 0.
    size_t i = 0;
    if (text[i] == '+' || text[i] == '-') {
        ++i;
    }
    size_t digits = 0;
    while (IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (text[i] == '.') {
        ++i;
        while (IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0;
    }
    if (text[i] == 'e' || text[i] == 'E') {
        size_t j = i + 1;
        if (text[j] == '+' || text[j] == '-') {
            ++j;
        }
        if (IsDigit(text[j])) {
            while (IsDigit(text[j])) {
                ++j;
            }
            i = j;
        }
    }
    return i;
}

}  // namespace

const char* GameModeName(uint8_t mode)
{
    // Any mode other than 1 is named team deathmatch.
    return mode == 1 ? "FREE FOR ALL" : "TEAM DEATHMATCH";
}

const char* GameModeBlurb(uint8_t mode)
{
    switch (mode) {
    case 0: return "two sides, and lives to lose";
    case 1: return "no sides, and no running out";
    // Modes outside 0 and 1 get an empty blurb, even though their name falls back to team
    // deathmatch.
    default: return "";
    }
}

const char* BotSkillName(uint8_t skill)
{
    switch (skill) {
    case 0: return "RECRUIT";
    case 2: return "VETERAN";
    // Skill 1 and any unknown value both map to the middle tier.
    default: return "REGULAR";
    }
}

const char* BotSkillBlurb(uint8_t skill)
{
    switch (skill) {
    case 0: return "slow to notice you, wide aim, barely dodges";
    case 2: return "quick, accurate, and will strafe out of your line";
    default: return "reacts and shoots about as well as a person";
    }
}

uint8_t ClampLives(int lives)
{
    // Every value of 100 or more means unlimited; anything below 1 becomes 1.
    if (lives >= 100) {
        return 100;
    }
    return static_cast<uint8_t>(std::clamp(lives, 1, 99));
}

bool LivesUnlimited(uint8_t gameMode, int lives)
{
    return gameMode == 1 || lives >= 100;
}

void FormatLives(int lives, char* buffer, int size)
{
    if (!buffer || size <= 0) {
        return;
    }
    if (lives > 99) {
        // Writes the single byte 1 followed by the terminator; a size of 1 leaves room for the
        // terminator only.
        std::snprintf(buffer, static_cast<size_t>(size), "%c", 1);
        return;
    }
    std::snprintf(buffer, static_cast<size_t>(size), "%d", std::clamp(lives, 1, 99));
}

uint16_t ClampPercent(int percent)
{
    return static_cast<uint16_t>(std::clamp(percent, 0, kMaxPercent));
}

void FormatMultiplier(int percent, char* buffer, int size)
{
    if (!buffer || size < 1) {
        return;
    }
    // A negative percent is printed as its magnitude with a sign; splitting it into a whole and a
    // remainder directly would give "-1.-5x".
    const char* sign = "";
    // The value is widened before negating, so the most negative int keeps its magnitude.
    long long magnitude = percent;
    if (magnitude < 0) {
        sign = "-";
        magnitude = -magnitude;
    }
    const long long whole = magnitude / 100;
    const long long rem = magnitude - 100 * whole;
    const size_t room = static_cast<size_t>(size);
    // For example, 100 gives "1x", 150 gives "1.5x", 125 gives "1.25x", 5 gives "0.05x" and -150
    // gives "-1.5x".
    if (rem == 0) {
        std::snprintf(buffer, room, "%s%lldx", sign, whole);
    } else if (rem % 10 == 0) {
        std::snprintf(buffer, room, "%s%lld.%lldx", sign, whole, rem / 10);
    } else {
        std::snprintf(buffer, room, "%s%lld.%02lldx", sign, whole, rem);
    }
}

bool ParseMultiplier(const char* text, uint32_t* percent)
{
    if (!text || !percent) {
        return false;
    }
    const char* p = text;
    while (IsSpace(*p)) {
        ++p;
    }
    const size_t length = ScanDecimal(p);
    if (length == 0) {
        return false;
    }
    const double number = DecimalToDouble(std::string_view(p, length));
    p += length;
    while (IsBlank(*p)) {
        ++p;
    }
    if (*p == 'x' || *p == 'X') {
        ++p;
    }
    while (IsBlank(*p)) {
        ++p;
    }
    // The whole text must be used up. A negative number fails, but "-0" reads as 0, since -0.0 >=
    // 0.0 holds.
    if (*p != '\0' || !(number >= 0.0)) {
        return false;
    }
    const double scaled = number * 100.0;
    // Any value that would round to 10,000 or more, such as 100 or 1e9, saturates at kMaxPercent.
    if (scaled > 9999.5) {
        *percent = kMaxPercent;
    } else {
        *percent = static_cast<uint32_t>(scaled + 0.5);
    }
    return true;
}

int MultiplierStep(int percent)
{
    // The step grows with the value: 5 below 1x, 25 up to 5x, 50 up to 10x, 100 up to 50x, and 500
    // above that.
    if (percent < 100) {
        return 5;
    }
    if (percent < 500) {
        return 25;
    }
    if (percent < 1000) {
        return 50;
    }
    if (percent < 5000) {
        return 100;
    }
    return 500;
}

int StepMultiplier(int percent, int direction)
{
    if (direction == 0) {
        return percent;
    }
    if (direction > 0) {
        // Stepping up from 9,900 adds 500 but stops at 10,000; the sum is done in 64 bits, so it
        // cannot overflow near INT_MAX.
        return static_cast<int>(std::min<long long>(static_cast<long long>(percent) + MultiplierStep(percent), kMaxPercent));
    }
    // Stepping down uses the step of the value just below, so 500 uses 499's step of 25 and gives
    // 475; 0 stays at 0.
    const int below = percent > 0 ? percent - 1 : 0;
    return static_cast<int>(std::max<long long>(static_cast<long long>(percent) - MultiplierStep(below), 0));
}

const MapInfo* GetMapList(uint32_t* count)
{
    if (count) {
        *count = static_cast<uint32_t>(kMapCount);
    }
    return kMaps;
}

int GetMapCount()
{
    return kMapCount;
}

const MapInfo& GetMapInfo(int index)
{
    if (index < 0 || index >= kMapCount) {
        // An index out of range falls back to the first map instead of failing.
        return kMaps[0];
    }
    return kMaps[index];
}
