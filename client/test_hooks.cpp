#include "client/test_hooks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <glad/gl.h>

#include "client/frame_capture.h"
#include "client/signal_capture.h"
#include "client/test_aim.h"
#include "game/progression.h"
#include "game/team.h"
#include "game/tuning.h"
#include "ui/hud_name_tags.h"
#include "ui/hud_popups.h"
#include "ui/room_lobby.h"

#include <arpa/inet.h>

// GLFW's connection to the X server, and Xlib's round trip on it. Declared here: Xlib's header
// names types as the game does (Window, Screen).
struct _XDisplay;
extern "C" _XDisplay* glfwGetX11Display(void);
extern "C" int XSync(_XDisplay* display, int discard);

namespace {

// Everything the hooks keep between frames; only this build has it.
struct TestHookState {
    std::string firstHitCapture;  // where the frame of the first own hit shown in the window goes
    bool firstHitPending = false;
    glm::vec3 firstHitPoint{0.0f};
    bool captureMatchFramesOnly = false;  // --frames counts the match's frames alone
    std::string matchEndCapture;          // where the first frame after the match's end goes
    std::string vaultLandingCapture;      // where a frame a second after a vault item lands goes
    double vaultLandedAt = -1.0;
    std::string signalCapture;            // the prefix of the frames SIGUSR1 asks for
    int signalCaptures = 0;
    bool aimAtEnemies = false;            // the own player turns to enemies in sight and fires
    bool meetEnemies = false;             // the same without firing, to be found and beaten
    bool firstHitTakenReported = false;   // with meetEnemies: the first hit the own player took
    bool reportRoom = false;              // the room's page and lives are printed as drawn
    std::string reportedRoom;
    std::string nameTagCapture;           // where the first frame with a team-mate's name tag goes
    bool nameTagPending = false;
    glm::vec3 nameTagAnchor{0.0f};
    std::string nameTagName;
    bool reportUpgrades = false;          // the own levels are printed when they change
    std::array<uint8_t, kUpgradeTrackCount> reportedLevels{};
    bool reportedAffordable = false;
    int reportedUpgradesOpen = -1;        // the panel as last reported: -1 not yet, 0 closed, 1 open
    bool captureAfterClick = false;       // --frames counts from the end of the first left click
    int clickStage = 0;                   // 0 no click yet, 1 the button is down, 2 it was let go
    int autohostLives = 0;                // the lives --autohost sets its room to; 0 keeps the room's
    std::string holdFile;                 // while it exists, the frames wait before reading events
    // The walkable ways of the map played, as the server's bots know them, so that a player walled
    // off from every enemy is led round to one instead of walking into the wall; built when the
    // map's spawns change.
    net::NavGraph nav;
    std::vector<glm::vec3> navSpawns;
    bool navBuilt = false;
};

TestHookState g_hooks;

// Server names answered from a file of the test's, in the manner of a hosts file: lines of an
// address and the names it answers for. The address "stall" stands for a name server that never
// answers: its lookup blocks until the process ends. Any other name is not found. Nothing is
// asked of the machine's name service.
net::NameResolver LocalAnswers(const std::string& path)
{
    auto answers = std::make_shared<std::map<std::string, std::string>>();
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string address;
        std::string name;
        if (!(words >> address)) continue;
        while (words >> name) (*answers)[name] = address;
    }
    return [answers](const std::string& host, uint32_t& ip, std::string& failure) {
        const auto found = answers->find(host);
        if (found == answers->end()) {
            failure = "not in the test's answers";
            return false;
        }
        if (found->second == "stall") {
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        }
        in_addr parsed{};
        if (inet_pton(AF_INET, found->second.c_str(), &parsed) != 1) {
            failure = "the test's answer is no address";
            return false;
        }
        ip = ntohl(parsed.s_addr);
        return true;
    };
}

}  // namespace

void NoteProgramStartForTest()
{
    // The lines of /proc/self/status as they stand now, in this process's only thread: what the
    // process was started with, whatever an audio library blocks in the main thread later.
    const char* path = std::getenv("ZW_START_SIGNALS");
    if (path == nullptr) return;
    std::ifstream status("/proc/self/status");
    std::string line;
    std::string blocked;
    std::string ignored;
    while (std::getline(status, line)) {
        if (line.rfind("SigBlk:", 0) == 0) blocked = line;
        if (line.rfind("SigIgn:", 0) == 0) ignored = line;
    }
    std::ofstream(path, std::ios::app) << blocked << ' ' << ignored << '\n';
}

void InstallTestHooks(ClientApp& app)
{
    TestHookState& hooks = g_hooks;
    // For the tests: the frame that shows the first hit of the own shots is saved here.
    if (const char* path = std::getenv("ZW_CAPTURE_FIRST_HIT")) hooks.firstHitCapture = path;
    // And `--frames` can count only the frames of a match, so that the capture shows one however
    // long the way into it took.
    hooks.captureMatchFramesOnly = std::getenv("ZW_CAPTURE_IN_MATCH") != nullptr;
    if (const char* path = std::getenv("ZW_CAPTURE_MATCH_END")) hooks.matchEndCapture = path;
    if (const char* path = std::getenv("ZW_CAPTURE_VAULT_LANDING")) hooks.vaultLandingCapture = path;
    hooks.signalCapture = InstallSignalCapture();
    // The own player aims at the nearest enemy in sight and fires, so that hits come soon.
    hooks.aimAtEnemies = std::getenv("ZW_AIM_AT_ENEMIES") != nullptr;
    // Or walks to meet them and stands in their sight without firing, so that a match the enemies
    // must win ends as soon as they can, not when they happen to come by.
    hooks.meetEnemies = std::getenv("ZW_MEET_ENEMIES") != nullptr;
    // The room's page and lives, each time a drawn frame shows them changed, so that a test clicks
    // its next button once the screen shows what the last click did.
    hooks.reportRoom = std::getenv("ZW_PRINT_ROOM") != nullptr;
    // The first frame with a team-mate's name tag near and well inside the window is saved here;
    // until then the own player turns to the nearest team-mate and walks near it.
    if (const char* path = std::getenv("ZW_CAPTURE_NAME_TAG")) hooks.nameTagCapture = path;
    hooks.reportUpgrades = std::getenv("ZW_PRINT_UPGRADES") != nullptr;
    // The lives `--autohost` sets its room to (100 and more: unlimited), so that a match the test
    // needs running is still running however slowly the machine plays it.
    if (const char* lives = std::getenv("ZW_AUTOHOST_LIVES")) {
        hooks.autohostLives = std::clamp(std::atoi(lives), 0, 255);
    }
    hooks.captureAfterClick = std::getenv("ZW_CAPTURE_AFTER_CLICK") != nullptr;
    // While this file exists the game waits before reading its window's events, so that a test's
    // gesture, however many events it takes, reaches the game in one frame.
    if (const char* path = std::getenv("ZW_HOLD_FRAMES")) hooks.holdFile = path;
    // Server names are answered from this file alone, so that no test's lookup leaves the machine.
    if (const char* path = std::getenv("ZW_HOSTS")) app.join.resolver = LocalAnswers(path);
}

void HoldFrameForTest(ClientApp& app)
{
    const std::string& file = g_hooks.holdFile;
    if (file.empty() || !std::ifstream(file).good()) return;
    std::printf("[hold] frames held\n");
    std::fflush(stdout);
    while (std::ifstream(file).good()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A round trip to the display: everything it sent before its answer, the test's events among
    // them, is then in hand for the poll.
    if (app.window.handle != nullptr) XSync(glfwGetX11Display(), 0);
    std::printf("[hold] frames let go\n");
    std::fflush(stdout);
}

net::NavGraph& NavOfMap(ClientApp& app, const tune::Tuning& tuning)
{
    std::vector<glm::vec3> spawns;
    for (const SpawnPoint& spawn : app.map.geometry.spawns) spawns.push_back(spawn.position);
    if (!g_hooks.navBuilt || spawns != g_hooks.navSpawns) {
        g_hooks.nav.Build(app.map.world, tuning, spawns);
        g_hooks.navSpawns = spawns;
        g_hooks.navBuilt = true;
        std::printf("[aim] walkable ways of the map: %d points\n", g_hooks.nav.nodeCount);
    }
    return g_hooks.nav;
}

bool AimCommandForTest(ClientApp& app, InputCommand& command, const tune::Tuning& tuning)
{
    // Until the name tag's frame is saved, a team-mate is sought: the view turned to the nearest
    // one and the player led to half the distance at which its tag is drawn at full strength (the
    // camera stands a few metres behind the player).
    if (!g_hooks.nameTagCapture.empty()) {
        return LookAtNearestTeamMate(command, app.session, tuning, app.map.world,
                                     0.5f * hud::kNameTagSettings.fadeStart);
    }
    if (g_hooks.meetEnemies) {
        const bool turned = AimAtNearestEnemy(command, app.session, tuning, app.map.world);
        command.buttons = 0;
        return turned;
    }
    return g_hooks.aimAtEnemies &&
           AimAtNearestEnemy(command, app.session, tuning, app.map.world, &NavOfMap(app, tuning));
}

// The own levels whenever they change, the upgrades panel from the first pass on (closed, then each
// time it opens or closes), and once that a level is affordable.
void ReportOwnUpgradesForTest(ClientApp& app)
{
    TestHookState& hooks = g_hooks;
    const FrameLoopState& loop = app.loop;
    const GameSession& session = app.session;
    if (!hooks.reportUpgrades || !loop.playing) return;
    const PlayerState& own = session.own;
    if (!std::equal(hooks.reportedLevels.begin(), hooks.reportedLevels.end(), own.upgradeLevels)) {
        std::copy(own.upgradeLevels, own.upgradeLevels + kUpgradeTrackCount, hooks.reportedLevels.begin());
        std::printf("[upgrades] own levels %d %d %d %d %d\n", own.upgradeLevels[0], own.upgradeLevels[1],
                    own.upgradeLevels[2], own.upgradeLevels[3], own.upgradeLevels[4]);
        std::fflush(stdout);
    }
    // From the first pass of the match on, which the report also tells.
    if (int(loop.upgradesOpen) != hooks.reportedUpgradesOpen) {
        hooks.reportedUpgradesOpen = int(loop.upgradesOpen);
        std::printf("[upgrades] the panel is %s\n", loop.upgradesOpen ? "open" : "closed");
        std::fflush(stdout);
    }
    const int cheapest = CheapestUpgradeCost(own.upgradeLevels, kUpgradeTrackCount);
    if (!hooks.reportedAffordable && cheapest >= 0 && int64_t(session.economy.metal) >= cheapest) {
        hooks.reportedAffordable = true;
        std::printf("[upgrades] a level is affordable (metal %d)\n", int(session.economy.metal));
        std::fflush(stdout);
    }
}


void CaptureFramesForTest(ClientApp& app, double now)
{
    TestHookState& hooks = g_hooks;
    const FrameLoopState& loop = app.loop;
    const auto pixel = [&](const glm::vec4& clip, int axis) {
        const float ndc = clip[axis] / std::max(clip.w, 1e-6f);
        const int size = axis == 0 ? app.window.framebufferWidth : app.window.framebufferHeight;
        return int(std::lround((axis == 0 ? ndc + 1.0f : 1.0f - ndc) * 0.5f * float(size)));
    };
    if (hooks.nameTagPending && !hooks.nameTagCapture.empty()) {
        glFinish();
        const glm::vec4 anchor = app.frame.viewProj * glm::vec4(hooks.nameTagAnchor, 1.0f);
        if (CaptureFrame(hooks.nameTagCapture, app.window.framebufferWidth, app.window.framebufferHeight)) {
            std::printf("[capture] a team-mate's name tag: '%s' at %d %d\n", hooks.nameTagName.c_str(),
                        pixel(anchor, 0), pixel(anchor, 1));
            std::fflush(stdout);
        }
        hooks.nameTagCapture.clear();
    }
    if (hooks.firstHitPending && !hooks.firstHitCapture.empty()) {
        glFinish();
        const glm::vec4 hit = app.frame.viewProj * glm::vec4(hooks.firstHitPoint, 1.0f);
        const glm::vec4 muzzle = app.frame.viewProj * glm::vec4(app.characters.own.muzzle, 1.0f);
        // The hit's damage number has risen and drifted for as long as this frame took to come: where
        // it stands is read from the number itself, the newest one over the hit's point.
        glm::vec2 number(-1.0f);
        int32_t amount = 0;
        for (auto popup = loop.damageNumbers.entries.rbegin(); popup != loop.damageNumbers.entries.rend(); ++popup) {
            if (popup->heal == 0 && glm::vec3(popup->x, popup->y, popup->z) == hooks.firstHitPoint) {
                if (!hud::PopupPlace(*popup, app.ui, app.frame.viewProj, tune::g_tuning, number)) number = glm::vec2(-1.0f);
                amount = popup->amount;
                break;
            }
        }
        // The frame that shows a hit comes some frames after it on a slow machine, and the view has
        // followed a moving target since: the capture waits for a hit whose point and number stand
        // well inside the window of that frame, and lets a hit that has gone out of it pass.
        const int width = app.window.framebufferWidth;
        const int height = app.window.framebufferHeight;
        const bool inside = hit.w > 0.0f && std::abs(hit.x) < 0.8f * hit.w && std::abs(hit.y) < 0.8f * hit.w &&
                            number.x >= 48.0f && number.x <= float(width - 48) && number.y >= 16.0f &&
                            number.y <= float(height - 36);
        if (!inside) {
            hooks.firstHitPending = false;
        } else {
            if (CaptureFrame(hooks.firstHitCapture, width, height)) {
                std::printf("[capture] first own hit: muzzle at %d %d, hit at %d %d, its number at %d %d, %d\n",
                            pixel(muzzle, 0), pixel(muzzle, 1), pixel(hit, 0), pixel(hit, 1),
                            int(std::lround(number.x)), int(std::lround(number.y)), amount);
                std::fflush(stdout);
            }
            hooks.firstHitCapture.clear();
        }
    }
    if (!hooks.matchEndCapture.empty() && loop.playing && app.session.lobby.winningSide != kTeamNone) {
        glFinish();
        if (CaptureFrame(hooks.matchEndCapture, app.window.framebufferWidth, app.window.framebufferHeight)) {
            std::printf("[capture] the match's end\n");
        }
        hooks.matchEndCapture.clear();
    }
    if (!hooks.vaultLandingCapture.empty() && hooks.vaultLandedAt >= 0.0 && now - hooks.vaultLandedAt > 1.0) {
        glFinish();
        if (CaptureFrame(hooks.vaultLandingCapture, app.window.framebufferWidth, app.window.framebufferHeight)) {
            std::printf("[capture] a vault item at rest\n");
        }
        hooks.vaultLandingCapture.clear();
        app.window.RequestClose();
    }
    if (!hooks.signalCapture.empty() && TakeSignalCaptureRequest()) {
        const std::string path = hooks.signalCapture + std::to_string(++hooks.signalCaptures) + ".png";
        glFinish();
        if (CaptureFrame(path, app.window.framebufferWidth, app.window.framebufferHeight)) {
            std::printf("[capture] screen %d%s: wrote %s\n", int(app.join.screen),
                        app.store.open ? " under the store" : "", path.c_str());
        }
    }
    const net::LobbyStateMessage& lobby = app.session.lobby;
    if (hooks.reportRoom && app.join.screen == Screen::Joined && !loop.playing && app.session.lobbyStatesRead > 0) {
        const bool advanced = menu::RoomLobbyScreenState().page == menu::kLobbyPageAdvanced;
        const std::string shown =
            lobby.place == net::LobbyPlace::RoomLobby
                ? "[room] room " + std::to_string(lobby.roomId) + " on the " + (advanced ? "ADVANCED" : "ROOM") +
                      " page, lives " + std::to_string(lobby.settings.lives) + "\n"
                : lobby.place == net::LobbyPlace::NoRoom ? std::string("[room] the room list\n") : hooks.reportedRoom;
        if (shown != hooks.reportedRoom) {
            hooks.reportedRoom = shown;
            std::fputs(shown.c_str(), stdout);
            std::fflush(stdout);
        }
    }
    if (hooks.captureAfterClick && hooks.clickStage < 2) {
        const bool down = app.sampler.IsMouseButtonDown(0);
        if (hooks.clickStage == 0 && down) hooks.clickStage = 1;
        if (hooks.clickStage == 1 && !down) hooks.clickStage = 2;
    }
}

// The first hit of the own shots that its frame shows well inside the window is captured there.
void NoteHitsForTest(ClientApp& app, const std::vector<net::HitEventMessage>& hits)
{
    TestHookState& hooks = g_hooks;
    // The player the hook leads to meet the enemies says when the first of them hit him.
    for (const net::HitEventMessage& hit : hits) {
        if (!hooks.meetEnemies || hooks.firstHitTakenReported) break;
        if (int(hit.victim) == app.session.ownSlot && hit.amount > 0 && !hit.healing) {
            hooks.firstHitTakenReported = true;
            std::printf("[aim] first hit taken: %d from player %d\n", hit.amount, hit.attacker);
            std::fflush(stdout);
        }
    }
    if (hooks.firstHitCapture.empty() || hooks.firstHitPending) return;
    for (const net::HitEventMessage& hit : hits) {
        if (hit.attacker == app.session.ownSlot && hit.amount > 0 && !hit.healing) {
            hooks.firstHitPending = true;
            hooks.firstHitPoint = hit.position;
            return;
        }
    }
}

void NoteNameTagForTest(ClientApp& app, const glm::vec3& anchor, const std::string& name, float distance)
{
    TestHookState& hooks = g_hooks;
    if (hooks.nameTagCapture.empty() || hooks.nameTagPending) return;
    // The capture waits for a tag well inside the window and near enough to be drawn at full
    // strength, where a test finds all of it in its team's colour.
    const glm::vec4 clip = app.frame.viewProj * glm::vec4(anchor, 1.0f);
    if (distance <= hud::kNameTagSettings.fadeStart && clip.w > 0.0f && std::abs(clip.x) < 0.7f * clip.w &&
        std::abs(clip.y) < 0.7f * clip.w) {
        hooks.nameTagPending = true;
        hooks.nameTagAnchor = anchor;
        hooks.nameTagName = name;
    }
}

void NoteVaultItemLandedForTest(double now)
{
    if (g_hooks.vaultLandedAt < 0.0) g_hooks.vaultLandedAt = now;
}

bool CaptureCountsFrameForTest(const ClientApp& app)
{
    const TestHookState& hooks = g_hooks;
    const bool clicked = !hooks.captureAfterClick || hooks.clickStage == 2;
    return (app.loop.playing || !hooks.captureMatchFramesOnly) && clicked;
}

int AutoHostLivesForTest()
{
    return g_hooks.autohostLives;
}
