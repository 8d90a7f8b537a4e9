#include "client/test_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <glad/gl.h>

#include "client/frame_capture.h"
#include "client/signal_capture.h"
#include "client/test_aim.h"
#include "game/progression.h"
#include "game/team.h"
#include "game/tuning.h"
#include "ui/hud_popups.h"

#include <arpa/inet.h>

namespace {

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

void InstallTestHooks(ClientApp& app)
{
    // For the tests: the frame that shows the first hit of the own shots is saved here.
    if (const char* path = std::getenv("ZW_CAPTURE_FIRST_HIT")) app.loop.firstHitCapture = path;
    // And `--frames` can count only the frames of a match, so that the capture shows one however
    // long the way into it took.
    app.loop.captureMatchFramesOnly = std::getenv("ZW_CAPTURE_IN_MATCH") != nullptr;
    if (const char* path = std::getenv("ZW_CAPTURE_MATCH_END")) app.loop.matchEndCapture = path;
    if (const char* path = std::getenv("ZW_CAPTURE_VAULT_LANDING")) app.loop.vaultLandingCapture = path;
    app.loop.signalCapture = InstallSignalCapture();
    // The own player aims at the nearest enemy in sight and fires, so that hits come soon.
    app.loop.aimAtEnemies = std::getenv("ZW_AIM_AT_ENEMIES") != nullptr;
    // Or walks to meet them and stands in their sight without firing, so that a match the enemies
    // must win ends as soon as they can, not when they happen to come by.
    app.loop.meetEnemies = std::getenv("ZW_MEET_ENEMIES") != nullptr;
    if (const char* path = std::getenv("ZW_CAPTURE_NAME_TAG")) app.loop.nameTagCapture = path;
    app.loop.reportUpgrades = std::getenv("ZW_PRINT_UPGRADES") != nullptr;
    // The lives `--autohost` sets its room to (100 and more: unlimited), so that a match the test
    // needs running is still running however slowly the machine plays it.
    if (const char* lives = std::getenv("ZW_AUTOHOST_LIVES")) {
        app.loop.autohost.lives = std::clamp(std::atoi(lives), 0, 255);
    }
    app.loop.captureAfterClick = std::getenv("ZW_CAPTURE_AFTER_CLICK") != nullptr;
    // Server names are answered from this file alone, so that no test's lookup leaves the machine.
    if (const char* path = std::getenv("ZW_HOSTS")) app.join.resolver = LocalAnswers(path);
}

bool AimCommandForTest(ClientApp& app, InputCommand& command, const tune::Tuning& tuning)
{
    if (app.loop.meetEnemies) {
        const bool turned = AimAtNearestEnemy(command, app.session, tuning, app.map.world);
        command.buttons = 0;
        return turned;
    }
    return app.loop.aimAtEnemies && AimAtNearestEnemy(command, app.session, tuning, app.map.world);
}

// The own levels whenever they change, and once that a level is affordable.
void ReportOwnUpgradesForTest(ClientApp& app)
{
    FrameLoopState& loop = app.loop;
    const GameSession& session = app.session;
    if (!loop.reportUpgrades || !loop.playing) return;
    const PlayerState& own = session.own;
    if (!std::equal(loop.reportedLevels.begin(), loop.reportedLevels.end(), own.upgradeLevels)) {
        std::copy(own.upgradeLevels, own.upgradeLevels + kUpgradeTrackCount, loop.reportedLevels.begin());
        std::printf("[upgrades] own levels %d %d %d %d %d\n", own.upgradeLevels[0], own.upgradeLevels[1],
                    own.upgradeLevels[2], own.upgradeLevels[3], own.upgradeLevels[4]);
        std::fflush(stdout);
    }
    if (loop.upgradesOpen != loop.reportedUpgradesOpen) {
        loop.reportedUpgradesOpen = loop.upgradesOpen;
        std::printf("[upgrades] the panel is %s\n", loop.upgradesOpen ? "open" : "closed");
        std::fflush(stdout);
    }
    const int cheapest = CheapestUpgradeCost(own.upgradeLevels, kUpgradeTrackCount);
    if (!loop.reportedAffordable && cheapest >= 0 && int64_t(session.economy.metal) >= cheapest) {
        loop.reportedAffordable = true;
        std::printf("[upgrades] a level is affordable (metal %d)\n", int(session.economy.metal));
        std::fflush(stdout);
    }
}


void CaptureFramesForTest(ClientApp& app, double now)
{
    FrameLoopState& loop = app.loop;
    const auto pixel = [&](const glm::vec4& clip, int axis) {
        const float ndc = clip[axis] / std::max(clip.w, 1e-6f);
        const int size = axis == 0 ? app.window.framebufferWidth : app.window.framebufferHeight;
        return int(std::lround((axis == 0 ? ndc + 1.0f : 1.0f - ndc) * 0.5f * float(size)));
    };
    if (loop.nameTagPending && !loop.nameTagCapture.empty()) {
        glFinish();
        const glm::vec4 anchor = app.frame.viewProj * glm::vec4(loop.nameTagAnchor, 1.0f);
        if (CaptureFrame(loop.nameTagCapture, app.window.framebufferWidth, app.window.framebufferHeight)) {
            std::printf("[capture] a team-mate's name tag: '%s' at %d %d\n", loop.nameTagName.c_str(),
                        pixel(anchor, 0), pixel(anchor, 1));
            std::fflush(stdout);
        }
        loop.nameTagCapture.clear();
    }
    if (loop.firstHitPending && !loop.firstHitCapture.empty()) {
        glFinish();
        const glm::vec4 hit = app.frame.viewProj * glm::vec4(loop.firstHitPoint, 1.0f);
        const glm::vec4 muzzle = app.frame.viewProj * glm::vec4(app.characters.own.muzzle, 1.0f);
        // The hit's damage number has risen and drifted for as long as this frame took to come: where
        // it stands is read from the number itself, the newest one over the hit's point.
        glm::vec2 number(-1.0f);
        for (auto popup = loop.damageNumbers.entries.rbegin(); popup != loop.damageNumbers.entries.rend(); ++popup) {
            if (popup->heal == 0 && glm::vec3(popup->x, popup->y, popup->z) == loop.firstHitPoint) {
                if (!hud::PopupPlace(*popup, app.ui, app.frame.viewProj, tune::g_tuning, number)) number = glm::vec2(-1.0f);
                break;
            }
        }
        if (CaptureFrame(loop.firstHitCapture, app.window.framebufferWidth, app.window.framebufferHeight)) {
            std::printf("[capture] first own hit: muzzle at %d %d, hit at %d %d, its number at %d %d\n",
                        pixel(muzzle, 0), pixel(muzzle, 1), pixel(hit, 0), pixel(hit, 1), int(std::lround(number.x)),
                        int(std::lround(number.y)));
            std::fflush(stdout);
        }
        loop.firstHitCapture.clear();
    }
    if (!loop.matchEndCapture.empty() && loop.playing && app.session.lobby.winningSide != kTeamNone) {
        glFinish();
        if (CaptureFrame(loop.matchEndCapture, app.window.framebufferWidth, app.window.framebufferHeight)) {
            std::printf("[capture] the match's end\n");
        }
        loop.matchEndCapture.clear();
    }
    if (!loop.vaultLandingCapture.empty() && loop.vaultLandedAt >= 0.0 && now - loop.vaultLandedAt > 1.0) {
        glFinish();
        if (CaptureFrame(loop.vaultLandingCapture, app.window.framebufferWidth, app.window.framebufferHeight)) {
            std::printf("[capture] a vault item at rest\n");
        }
        loop.vaultLandingCapture.clear();
        app.window.RequestClose();
    }
    if (!loop.signalCapture.empty() && TakeSignalCaptureRequest()) {
        const std::string path = loop.signalCapture + std::to_string(++loop.signalCaptures) + ".png";
        glFinish();
        if (CaptureFrame(path, app.window.framebufferWidth, app.window.framebufferHeight)) {
            std::printf("[capture] screen %d%s: wrote %s\n", int(app.join.screen),
                        app.store.open ? " under the store" : "", path.c_str());
        }
    }
    if (loop.captureAfterClick && loop.clickStage < 2) {
        const bool down = app.sampler.IsMouseButtonDown(0);
        if (loop.clickStage == 0 && down) loop.clickStage = 1;
        if (loop.clickStage == 1 && !down) loop.clickStage = 2;
    }
}
