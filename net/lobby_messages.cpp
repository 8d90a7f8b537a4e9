/*
 * Encodes and decodes the lobby request and lobby state messages with one template per message
 * that serves both directions. S::kReading picks the read or write branch, and the same field
 * order and bit widths apply on both sides. The range checks sit in this shared code, so a writer
 * with an out-of-range action, armour, weapon or power fails just as a reader does. Steps that run
 * only when reading fold received values back into the ranges the client's screens expect.
 */
#include "net/lobby_messages.h"

#include "game/match_options.h"
#include "net/message_stream.h"
#include "net/moderators.h"

namespace net {
namespace {

// Lives and percentages go through the room clamps on both sides: a writer never sends what a
// 7- or 14-bit field would wrap, and a reader never keeps what the server could not have sent.
template <class S, class Settings>
void SerializeRoomSettings(S& stream, Settings& settings)
{
    SerializeBits(stream, settings.gameMode, 3);
    SerializeBits(stream, settings.mapIndex, 4);
    if constexpr (S::kReading) {
        settings.lives = ClampLives(static_cast<int>(stream.reader.Read(7)));
    } else {
        stream.writer.Write(ClampLives(settings.lives), 7);
    }
    SerializeBits(stream, settings.joiningAllowed, 1);
    // Percentages go in 14 bits (up to 16383) after ClampPercent, through one lambda reused for
    // all four percentage fields.
    auto percent = [&stream](auto& value) {
        if constexpr (S::kReading) {
            value = ClampPercent(static_cast<int>(stream.reader.Read(14)));
        } else {
            stream.writer.Write(ClampPercent(value), 14);
        }
    };
    percent(settings.damagePercent);
    percent(settings.speedPercent);
    percent(settings.healthPercent);
    SerializeBits(stream, settings.botSkill, 2);
    SerializeBits(stream, settings.metalOn, 1);
    percent(settings.metalRatePercent);
}

// A value the client keeps from the server: within its range, or the default the screens expect.
uint8_t KeptMode(uint8_t mode)
{
    return mode <= 1 ? mode : 0;
}

template <class S, class M>
bool SerializeLobbyRequest(S& stream, M& m)
{
    // The enum goes through a uint32_t so the same SerializeBits call can read or write it. Its
    // range check waits until the profile's small fields have been read.
    uint32_t action = static_cast<uint32_t>(m.action);
    SerializeBits(stream, action, 4);
    if constexpr (S::kReading) {
        m.action = static_cast<LobbyAction>(action);
    }
    SerializeBits(stream, m.roomId, 16);
    SerializeBits(stream, m.armour, 3);
    SerializeBits(stream, m.primaryWeapon, 4);
    SerializeBits(stream, m.secondaryWeapon, 4);
    SerializeBits(stream, m.power, 3);
    // Four bits can hold 15 and three bits 7, so the field widths alone cannot enforce these
    // bounds; a failure here stops the message before the rest is touched.
    if (action >= kLobbyActionCount || m.armour >= 5 || m.primaryWeapon >= 10 || m.secondaryWeapon >= 10 ||
        m.power >= 5) {
        return false;
    }
    for (auto& accessory : m.accessories) {
        SerializeBits(stream, accessory, 8);
    }
    SerializeBits(stream, m.skin, 8);
    SerializeRoomSettings(stream, m.settings);
    if constexpr (S::kReading) {
        m.wantedSide = static_cast<uint8_t>(stream.reader.Read(1));
    } else {
        // The writer sends 1 only for side 1; any other value goes out as 0.
        stream.writer.Write(m.wantedSide == 1 ? 1u : 0u, 1);
    }
    SerializeBool(stream, m.setsPassword);
    // An overlong password is cut, while an overlong name or ticket makes the whole request fail.
    SerializeText(stream, m.password, 5, kMaxPasswordLength, 7, OverLength::KeepFirst);
    SerializeBits(stream, m.argument, 8);
    if (!SerializeShownText(stream, m.name, 4, kMaxPlayerNameLength, 7, OverLength::Refuse) ||
        !SerializeText(stream, m.ticket, 7, kMaxTicketLength, 7, OverLength::Refuse)) {
        return false;
    }
    // The 64-bit installation value travels as two 32-bit halves, high half first, and the reader
    // joins them back together.
    uint32_t high = static_cast<uint32_t>(m.installation >> 32);
    uint32_t low = static_cast<uint32_t>(m.installation);
    SerializeBits(stream, high, 32);
    SerializeBits(stream, low, 32);
    if constexpr (S::kReading) {
        m.installation = (static_cast<uint64_t>(high) << 32) | low;
    }
    return true;
}

template <class S, class Member>
bool SerializeLobbyMember(S& stream, Member& member)
{
    SerializeBits(stream, member.slot, 8);
    SerializeBool(stream, member.isHost);
    SerializeShownText(stream, member.name, 4, kMaxPlayerNameLength, 7, OverLength::KeepFirst);
    SerializeTeam(stream, member.side);
    SerializeBits(stream, member.armour, 3);
    SerializeClamped(stream, member.kills, 8, 255);
    SerializeClamped(stream, member.deaths, 8, 255);
    SerializeBits(stream, member.role, 2);
    SerializeBool(stream, member.isBot);
    for (auto& accessory : member.accessories) {
        SerializeBits(stream, accessory, 8);
    }
    SerializeBits(stream, member.skin, 8);
    // An out-of-range armour or role is replaced after reading rather than refused, so one odd
    // member does not drop the whole state message.
    if constexpr (S::kReading) {
        member.armour = member.armour < kArmorRowCount ? member.armour : 0;
        member.role = member.role <= kRoleStaff ? member.role : 0;  // never more than staff
    }
    return true;
}

template <class S, class Room>
bool SerializeLobbyRoom(S& stream, Room& room)
{
    SerializeBits(stream, room.id, 16);
    SerializeShownText(stream, room.name, 5, kMaxRoomNameLength, 7, OverLength::KeepFirst);
    // Nine bits can carry up to 511; the count is capped at kMaxPlayers on the wire.
    SerializeClamped(stream, room.memberCount, 9, kMaxPlayers);
    SerializeBool(stream, room.started);
    SerializeBool(stream, room.hasPassword);
    SerializeBits(stream, room.gameMode, 3);
    SerializeBool(stream, room.open);
    if constexpr (S::kReading) {
        room.gameMode = KeptMode(room.gameMode);
    }
    return true;
}

template <class S, class M>
bool SerializeLobbyState(S& stream, M& m)
{
    uint32_t place = static_cast<uint32_t>(m.place);
    SerializeBits(stream, place, 2);
    // Two bits can hold 3, which names no place, so it is refused before any other field is read.
    if (place > static_cast<uint32_t>(LobbyPlace::Match)) {
        return false;
    }
    if constexpr (S::kReading) {
        m.place = static_cast<LobbyPlace>(place);
        // Reading into a reused message must not keep members or rooms from the last one, so both
        // lists are emptied first.
        m.members.clear();
        m.rooms.clear();
    }
    SerializeBits(stream, m.ownSlot, 8);
    SerializeTeam(stream, m.winningSide);
    SerializeShownText(stream, m.notice, 7, kMaxNoticeLength, 7, OverLength::KeepFirst);
    // Only one of the two lists travels: the room's members when the client is in a room (lobby or
    // match), the room list otherwise.
    if (place != static_cast<uint32_t>(LobbyPlace::NoRoom)) {
        SerializeBits(stream, m.roomId, 16);
        SerializeShownText(stream, m.roomName, 5, kMaxRoomNameLength, 7, OverLength::KeepFirst);
        SerializeBool(stream, m.isHost);
        SerializeRoomSettings(stream, m.settings);
        if constexpr (S::kReading) {
            m.settings.gameMode = KeptMode(m.settings.gameMode);
            // Bot skill has 2 bits, so only 3 is out of range, and it becomes 1.
            m.settings.botSkill = m.settings.botSkill <= 2 ? m.settings.botSkill : 1;
        }
        SerializeBool(stream, m.hasPassword);
        SerializeBits(stream, m.matchSeed, 16);
        return SerializeList(stream, m.members, 6, kMaxLobbyMembers,
                             [](auto& s, auto& member) { return SerializeLobbyMember(s, member); });
    }
    return SerializeList(stream, m.rooms, 6, kMaxLobbyRooms,
                         [](auto& s, auto& room) { return SerializeLobbyRoom(s, room); });
}

}  // namespace

const LobbyMember* FindLobbyMember(const LobbyStateMessage& lobby, int slot)
{
    // Linear search that returns the first member whose slot matches. The pointer stays valid only
    // while lobby.members is unchanged.
    for (const LobbyMember& member : lobby.members) {
        if (member.slot == slot) {
            return &member;
        }
    }
    return nullptr;
}

NET_MESSAGE_CODEC(LobbyRequestMessage, SerializeLobbyRequest)
NET_MESSAGE_CODEC(LobbyStateMessage, SerializeLobbyState)

}  // namespace net
