#include "ui/room_browser.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "client/game_session.h"
#include "game/match_options.h"
#include "ui/menu_palette.h"
#include "ui/scroll_bar.h"
#include "ui/title_block.h"
#include "ui/ui_context.h"

namespace menu {

namespace {

constexpr float kPanelWidth = 660.0f;
constexpr float kRowPitch = 52.0f;
constexpr size_t kRowsShown = 8;
constexpr uint32_t kRowFill = 0xff322722;
constexpr uint32_t kFirstJoinId = 100;
constexpr uint32_t kScrollBarId = 200;
constexpr float kListTop = 150.0f;
// The panel beyond its list: title, CREATE ROOM, the password line and field, MAIN MENU.
constexpr float kBelowList = 282.0f;

}  // namespace

RoomBrowserState& RoomBrowserScreenState()
{
    static RoomBrowserState state;
    return state;
}

int32_t& RoomBrowserFirstRow() { return RoomBrowserScreenState().firstRow; }
uint16_t& RoomBrowserPickedRoom() { return RoomBrowserScreenState().pickedRoom; }
int32_t& RoomBrowserLockedRoomAsked() { return RoomBrowserScreenState().lockedRoomAsked; }

namespace {

// Said over the password field when Enter in it joins nothing.
constexpr const char* kPickedRoomGone = "that room has closed - press JOIN on another";
constexpr const char* kSeveralLocked = "several rooms are locked - press JOIN on yours";
constexpr const char* kNoneLocked = "no room here is locked - press JOIN to enter one";
constexpr const char* kMatchRunning = "that room's match is on - press JOIN on another";
constexpr const char* kAnswerAwaited = "wait for the server's answer, then press Enter again";

// The room Enter in the password field joins, or what to do instead.
struct PasswordTarget {
    const net::LobbyRoomEntry* room = nullptr;
    const char* note = nullptr;
};

PasswordTarget RoomForPassword(const RoomBrowserState& state, const std::vector<net::LobbyRoomEntry>& rooms)
{
    if (state.pickedRoomGone) return {nullptr, kPickedRoomGone};
    const net::LobbyRoomEntry* locked = nullptr;
    int lockedCount = 0;
    for (const net::LobbyRoomEntry& room : rooms) {
        // The password was typed for the locked room picked, which its host may have opened since.
        if (room.id == state.pickedRoom && (room.hasPassword || state.pickedRoomLocked)) return {&room, nullptr};
        if (!room.hasPassword) continue;
        locked = &room;
        ++lockedCount;
    }
    if (lockedCount == 1) return {locked, nullptr};
    return {nullptr, lockedCount == 0 ? kNoneLocked : kSeveralLocked};
}

// As JOIN on `room`: the room is picked, and the join goes; for a locked room with no password
// typed the password is asked for instead, since the server would only refuse the try.
void PickAndJoin(RoomBrowserState& state, GameSession& session, const net::LobbyRoomEntry& room)
{
    state.pickedRoomLocked = room.hasPassword || (room.id == state.pickedRoom && state.pickedRoomLocked);
    state.pickedRoom = room.id;
    state.pickedRoomGone = false;
    state.enterNote = nullptr;
    if (room.hasPassword && session.roomPassword.empty()) {
        state.lockedRoomAsked = room.id;
    } else {
        state.lockedRoomAsked = -1;
        session.QueueLobbyAction(net::LobbyAction::JoinRoom, room.id);
    }
}

// A new visit of the list forgets the last one's choices; a picked room that has left the list
// stays gone, whatever room comes with its number later.
void FollowTheList(RoomBrowserState& state, const GameSession& session)
{
    if (state.visit != session.roomListVisits) {
        state.visit = session.roomListVisits;
        state.pickedRoom = 0;
        state.pickedRoomLocked = false;
        state.pickedRoomGone = false;
        state.lockedRoomAsked = -1;
        state.enterNote = nullptr;
    }
    if (state.pickedRoom == 0) return;
    for (const net::LobbyRoomEntry& room : session.lobby.rooms) {
        if (room.id == state.pickedRoom) {
            state.pickedRoomLocked = state.pickedRoomLocked || room.hasPassword;
            return;
        }
    }
    state.pickedRoom = 0;
    state.pickedRoomLocked = false;
    state.pickedRoomGone = true;
}

// The picked room, locked when picked or since and open now: Enter or its JOIN goes in.
bool PickedRoomOpenedSince(const RoomBrowserState& state, const std::vector<net::LobbyRoomEntry>& rooms)
{
    for (const net::LobbyRoomEntry& room : rooms) {
        if (room.id == state.pickedRoom) return state.pickedRoomLocked && !room.hasPassword && room.open;
    }
    return false;
}

// The lines over the field that say to press Enter. They stand where the field has no typing (the
// field's own Enter ended it, JOIN's click left it), so while one stands an Enter no field took does
// what Enter in the field does.
bool LineAsksForEnter(const RoomBrowserState& state, const std::vector<net::LobbyRoomEntry>& rooms)
{
    if (state.enterNote != nullptr) return state.enterNote == kAnswerAwaited;
    return PickedRoomOpenedSince(state, rooms);
}

// Whether the frame holds an Enter, asked when the field took none: one struck while the field had
// no typing. An Enter after a Tab in the field is not: it waits for the field the Tab passed the
// typing to, in the next frame.
bool EnterWithNoTyping(const ui::Context& ctx)
{
    if (ctx.focusNext) return false;
    return ctx.input.enter != 0 || ctx.input.text.find(ui::kEnterEdit) != std::string::npos;
}

}  // namespace

bool DrawRoomBrowser(ui::Context& ctx, GameSession& session, bool hostingHere)
{
    const std::vector<net::LobbyRoomEntry>& rooms = session.lobby.rooms;
    const size_t shown = std::min(rooms.size(), kRowsShown);
    const float listHeight = kRowPitch * static_cast<float>(std::max<size_t>(shown, 1));
    const float panelHeight = listHeight + kBelowList;
    const float px = (static_cast<float>(ctx.batch.width) - kPanelWidth) / 2.0f;
    const float py = std::max(0.0f, (static_cast<float>(ctx.batch.height) - panelHeight) / 2.0f);
    const float cx = px + kPanelWidth / 2.0f;
    const bool idle = session.pendingAction == net::LobbyAction::KeepAlive;
    RoomBrowserState& state = RoomBrowserScreenState();
    FollowTheList(state, session);

    ctx.Panel(px, py, kPanelWidth, panelHeight);
    DrawTitleBlock(ctx, px, py + 22.0f, kPanelWidth, "ROOMS",
                   hostingHere ? "hosting on this machine - others can join your IP"
                               : "pick a room to join, or start your own");
    // On a line of its own between the subtitle and CREATE ROOM.
    if (!session.lobby.notice.empty()) {
        ctx.LabelCentered(cx, py + 79.0f, session.lobby.notice.c_str(), 1.25f, kAmber);
    }

    if (ctx.Button(1, px + 200.0f, py + 94.0f, 260.0f, 44.0f, "CREATE ROOM", idle, kGreen, 2.0f)) {
        // A new room starts open: the password typed for joining locked rooms is not carried into it.
        session.SetRoomPassword("");
        state.lockedRoomAsked = -1;
        state.enterNote = nullptr;
        session.QueueLobbyAction(net::LobbyAction::CreateRoom, 0);
    }

    if (rooms.empty()) {
        ctx.LabelCentered(cx, py + 162.0f, "no rooms yet", 2.0f, kGrey);
    }
    // Every room can be reached: the eight rows are a window on the list.
    int32_t& first = state.firstRow;
    first = ui::ScrollBar(ctx, kScrollBarId, px + 24.0f, py + kListTop, 612.0f, listHeight - 8.0f, px + 640.0f, first,
                          static_cast<int32_t>(rooms.size()), static_cast<int32_t>(kRowsShown));
    for (size_t row = 0; row < shown; ++row) {
        const size_t i = static_cast<size_t>(first) + row;
        const net::LobbyRoomEntry& room = rooms[i];
        const float y = py + kListTop + kRowPitch * static_cast<float>(row);
        ctx.batch.FillRect(px + 24.0f, y, 612.0f, 44.0f, kRowFill);
        ctx.Label(px + 36.0f, y + 8.0f, room.name.c_str(), 2.0f, kWhite);
        char line[96];
        std::snprintf(line, sizeof line, "%d player%s  -  %s%s%s", room.memberCount, room.memberCount == 1 ? "" : "s",
                      GameModeName(room.gameMode), room.started ? "  -  in progress" : "",
                      room.hasPassword ? "  -  LOCKED" : "");
        // A long line goes smaller rather than under the button.
        const float lineScale = render::UiRenderer::MeasureText(line, 1.25f) <= 476.0f ? 1.25f : 1.0f;
        ctx.Label(px + 36.0f, y + 27.0f, line, lineScale, room.hasPassword ? kAmber : kGrey);
        // "IN GAME" at the full size is wider than its button.
        if (ctx.Button(kFirstJoinId + static_cast<uint32_t>(i), px + 518.0f, y + 6.0f, 110.0f, 32.0f,
                       room.open ? "JOIN" : "IN GAME", room.open && idle, kStandardFill, room.open ? 2.0f : 1.5f)) {
            PickAndJoin(state, session, room);
        }
    }

    const float belowList = py + kListTop + listHeight;
    std::string password = session.roomPassword;
    const bool entered = ctx.TextField(6, px + 180.0f, belowList + 26.0f, 300.0f, 34.0f, password, "none", true,
                                       static_cast<int32_t>(net::kMaxPasswordLength));
    if (password != session.roomPassword) {
        session.SetRoomPassword(password.c_str());
        state.enterNote = nullptr;  // the player has gone on
    }
    // Enter joins as that room's JOIN would, and ends the typing either way, so that the keys
    // after it leave the password the request carries as it was. When it joins nothing, the line
    // over the field says what to do. An Enter with the field left goes by the line as this frame's
    // clicks have left it, so that it never undoes one (CREATE ROOM clears a note that asked for it).
    if (entered || (LineAsksForEnter(state, rooms) && EnterWithNoTyping(ctx))) {
        ctx.focusedId = 0;
        const PasswordTarget target = RoomForPassword(state, rooms);
        if (target.room == nullptr) {
            state.enterNote = target.note;
        } else if (!target.room->open) {
            state.enterNote = kMatchRunning;
        } else if (!idle) {
            state.enterNote = kAnswerAwaited;
        } else {
            PickAndJoin(state, session, *target.room);
        }
    }
    // Over the field, drawn after it so that it says what the field holds now.
    bool askPassword = false;
    for (const net::LobbyRoomEntry& room : rooms) {
        askPassword = askPassword || (room.id == state.lockedRoomAsked && room.hasPassword);
    }
    if (state.enterNote != nullptr) {
        ctx.LabelCentered(cx, belowList + 8.0f, state.enterNote, 1.15f, kAmber);
    } else if (PickedRoomOpenedSince(state, rooms)) {
        ctx.LabelCentered(cx, belowList + 8.0f, "that room has opened - press Enter or its JOIN to go in", 1.15f,
                          kAmber);
    } else if (askPassword && session.roomPassword.empty()) {
        ctx.LabelCentered(cx, belowList + 8.0f, "that room is locked - click the field below and type its password",
                          1.15f, kAmber);
    } else {
        ctx.LabelCentered(cx, belowList + 8.0f, "password, for a locked room", 1.15f, kGrey);
    }

    return ctx.Button(4, px + 230.0f, belowList + 72.0f, 200.0f, 40.0f, "MAIN MENU", true, kStandardFill, 2.0f);
}

}  // namespace menu
