// The lobby's two directions: every request a client makes (which always carries its whole
// profile), and the view of the lobby or of its room that each client gets five times a second.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "game/accessory_catalogue.h"
#include "game/skin_catalogue.h"
#include "net/lobby_messages.h"
#include "net/server.h"

namespace net {

// Applies one request from an in-use slot; a message that fails to decode changes nothing. The
// loadout (outside a started match), name, installation and a ticket check are taken first, then
// accessories and skin are settled, then the action runs, and the name is made unique last.
void Server::HandleLobbyRequest(int slot, BitReader& reader)
{
    if (slot < 0 || slot >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(slot)].inUse) {
        return;
    }
    LobbyRequestMessage request;
    if (!ReadMessage(reader, request)) {
        return;
    }
    ClientSlot& client = slots[static_cast<size_t>(slot)];

    // The loadout is chosen in the lobby: a running match keeps the one it started with.
    const bool inRoom = client.room >= 0 && client.room < kMaxRooms && rooms[static_cast<size_t>(client.room)].inUse;
    // Only a started match in a room that is in use freezes the loadout; in a room's lobby or in
    // no room, every request overwrites it.
    const bool playing = inRoom && rooms[static_cast<size_t>(client.room)].started;
    if (!playing) {
        client.armour = request.armour;
        client.primaryWeapon = request.primaryWeapon;
        client.secondaryWeapon = request.secondaryWeapon;
        client.power = request.power;
        client.requestedAccessories = request.accessories;
        client.requestedSkin = request.skin;
    }

    // The name is cut at the first character outside printable ASCII (32 to 126), not filtered
    // around it, and at kMaxPlayerNameLength characters: "Ab\tCd" gives "Ab".
    std::string wanted;
    for (const char c : request.name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte > 126 || wanted.size() >= kMaxPlayerNameLength) {
            break;
        }
        wanted.push_back(c);
    }
    // This filtered name stands in client.name while the action runs; UniqueName replaces it once
    // the action has settled the room.
    client.name = wanted;
    client.installation = request.installation;

    // A new ticket is redeemed once, and the service is asked at most once a second, so that a
    // client changing its ticket in every request cannot keep the tick waiting on the service.
    if (!request.ticket.empty() && request.ticket != client.gameTicket && now - client.lastTicketCheck >= 1.0) {
        // The time is stamped before the check, so a ticket that fails verification still counts
        // toward the one-second limit.
        client.lastTicketCheck = now;
        VerifyIdentity(slot, request.ticket);
    }

    // Runs on every request, including during a match, when the requested accessories were left as
    // they were.
    SanitizeSlotAccessories(slot);
    const bool enforce = tuning.account.enabled != 0;
    // Recomputed from the current armour on every request; enforce is true only when
    // tuning.account.enabled is nonzero.
    client.skin = ValidateSkinChoice(client.requestedSkin, client.armour, skinCatalogue, enforce, client.ownedSkins);

    switch (request.action) {
    case LobbyAction::CreateRoom: CreateRoom(slot); break;
    case LobbyAction::JoinRoom: JoinRoom(slot, request.roomId, request.password); break;
    case LobbyAction::LeaveRoom: LeaveRoom(slot); break;
    case LobbyAction::StartMatch: StartMatch(slot); break;
    case LobbyAction::ChangeRoomSettings:
        ChangeRoomSettings(slot, request.settings,
                           request.setsPassword ? std::optional<std::string>(request.password) : std::nullopt);
        break;
    // Any wantedSide other than 1 becomes side 0.
    case LobbyAction::SwitchSide: SwitchSide(slot, request.wantedSide == 1 ? 1 : 0); break;
    case LobbyAction::RemoveMember: RemoveMember(slot, request.argument); break;
    // Only an argument of exactly 1 passes true.
    case LobbyAction::AddBot: AddBot(slot, request.argument == 1); break;
    case LobbyAction::RemoveBot: RemoveBot(slot, request.argument); break;
    // These two actions do nothing beyond the profile already applied above.
    case LobbyAction::KeepAlive:
    case LobbyAction::UpdateProfile: break;
    }
    // Decided in the room the action left him in, so that every screen and command of that room
    // can tell him from a namesake.
    client.name = UniqueName(client.room, slot, wanted);
}

// Runs at most once per kLobbyStateInterval, and each human client gets its own message: the room
// it is in, or the list of rooms when it is in none.
void Server::BroadcastLobbyState(double time)
{
    if (time - lastLobbyBroadcast < kLobbyStateInterval) {
        return;
    }
    lastLobbyBroadcast = time;

    // Counted once for every room, bots included, and used only for the room list entries.
    std::array<int, kMaxRooms> memberCounts{};
    for (const ClientSlot& slot : slots) {
        if (slot.inUse && slot.room >= 0 && slot.room < kMaxRooms) {
            ++memberCounts[static_cast<size_t>(slot.room)];
        }
    }

    LobbyStateMessage message;
    for (size_t index = 0; index < slots.size(); ++index) {
        const ClientSlot& client = slots[index];
        // Bots get no lobby state.
        if (!client.inUse || client.bot) {
            continue;
        }
        // The message object is reused across clients, so it is reset here; otherwise members or
        // rooms of the previous client would pile up.
        message = LobbyStateMessage{};
        message.ownSlot = static_cast<uint8_t>(index);
        // A notice is sent only until its noticeUntil time passes.
        if (time < client.noticeUntil) {
            message.notice = client.notice;
        }

        const int roomIndex = client.room;
        const bool inRoom = roomIndex >= 0 && roomIndex < kMaxRooms && rooms[static_cast<size_t>(roomIndex)].inUse;
        if (inRoom) {
            const Room& room = rooms[static_cast<size_t>(roomIndex)];
            message.place = room.started ? LobbyPlace::Match : LobbyPlace::RoomLobby;
            message.winningSide = room.winningSide;
            message.roomId = room.id;
            message.roomName = room.name;
            message.isHost = room.host == static_cast<int32_t>(index);
            message.settings = room.settings;
            message.hasPassword = !room.password.empty();
            message.matchSeed = room.matchSeed;
            // Includes the receiving client and bots, in slot order; members past kMaxLobbyMembers
            // are left out.
            for (size_t i = 0; i < slots.size() && message.members.size() < kMaxLobbyMembers; ++i) {
                const ClientSlot& other = slots[i];
                if (!other.inUse || other.room != roomIndex) {
                    continue;
                }
                LobbyMember member;
                member.slot = static_cast<uint8_t>(i);
                member.isHost = room.host == static_cast<int32_t>(i);
                member.name = other.name;
                member.side = other.chosenTeam;
                member.armour = other.armour;
                member.kills = other.kills;
                member.deaths = other.deaths;
                member.role = other.role;
                member.isBot = other.bot != 0;
                member.accessories = other.accessories;
                member.skin = other.skin;
                message.members.push_back(std::move(member));
            }
        } else {
            message.place = LobbyPlace::NoRoom;
            message.winningSide = kSideNone;
            for (size_t r = 0; r < rooms.size(); ++r) {
                const Room& room = rooms[r];
                if (!room.inUse) {
                    continue;
                }
                LobbyRoomEntry entry;
                entry.id = room.id;
                entry.name = room.name;
                entry.memberCount = memberCounts[r];
                entry.started = room.started != 0;
                entry.hasPassword = !room.password.empty();
                entry.gameMode = room.settings.gameMode;
                // A room is open before it starts, or afterwards when its settings allow joining.
                entry.open = !room.started || room.settings.joiningAllowed != 0;
                message.rooms.push_back(std::move(entry));
            }
        }
        SendMessage(client, message);
    }
}

}  // namespace net
