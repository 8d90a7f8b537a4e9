// Chat inside a room and the moderation commands: mute, unmute, kick and the testing command
// give_coins. Answers to the sender and announcements to a room are server texts.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/chat_commands.h"
#include "net/chat_messages.h"
#include "net/chat_text.h"
#include "net/loopback_http.h"
#include "net/server.h"

namespace net {
namespace {

// Runs room chat and the chat moderation commands, all metered by one per-slot token allowance.
// HandleChat refuses muted senders, cleans the text, spends a token in TakeChatToken and sends one
// encoded line to every human client of the sender's room. HandleCommand parses the line, charges
// unranked senders a token, looks the command up and checks rank, then either grants coins through
// GiveCoins or finds a target with FindPlayerByName and mutes, unmutes or kicks it. Mutes live on
// the victim's slot as matchMute and mutedUntil, which HandleChat reads on each later line.
constexpr size_t kChatCapacity = kMaxChatLength + 1;
// Upper bound for a timed mute: 1440 minutes, so at most 86400 seconds are added to the current
// time.
constexpr double kMaxMuteMinutes = 1440.0;

// A notice formatted the way every server text is: at most 96 characters.
template <class... Args>
std::string Format(const char* format, Args... args)
{
    // snprintf cuts the output to fit this buffer and always terminates it, so a long player name
    // shortens the notice.
    char text[kChatCapacity];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The account name as a JSON string's content: quotes and backslashes escaped, only printable
// bytes kept.
std::string JsonEscaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes and non-ASCII bytes are dropped rather than escaped, so such a name
        // reaches the account service altered.
        if (byte < 32 || byte > 126) {
            continue;
        }
        if (c == '"' || c == '\\') {
            escaped.push_back('\\');
        }
        escaped.push_back(c);
    }
    return escaped;
}

// 1 to 6 ASCII digits worth 1..100000, else -1.
long ParseCoinAmount(const std::string& text)
{
    // The six-digit limit keeps the value at most 999999, so the loop cannot overflow; "000050"
    // gives 50, while "0" or "100001" gives -1.
    if (text.empty() || text.size() > 6) {
        return -1;
    }
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 100000 ? value : -1;
}

}  // namespace

void Server::SendServerText(int slot, const std::string& text)
{
    // Out-of-range, free and bot slots get nothing, so callers can pass any slot without checking.
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) {
        return;
    }
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    if (!client.inUse || client.bot) {
        return;
    }
    ChatLineMessage line;
    line.sender = static_cast<uint8_t>(slot);
    line.fromServer = true;
    line.text = text.substr(0, kMaxChatLength);
    SendMessage(client, line);
}

void Server::HandleChat(int slot, BitReader& reader, double time)
{
    ChatMessage message;
    if (!ReadMessage(reader, message)) {
        return;
    }
    // Players outside a room can neither chat nor run commands; their messages are dropped
    // silently.
    const int room = RoomOfPlayer(slot);
    if (room < 0) {
        return;
    }
    ClientSlot& sender = slots[static_cast<size_t>(slot)];
    // A muted player's answers come out of the same allowance, so a flood is not answered line
    // for line.
    if (sender.matchMute != 0) {
        if (TakeChatToken(slot, time)) {
            SendServerText(slot, "you are muted for this match");
        }
        return;
    }
    // A mutedUntil of 0 means no timed mute for any non-negative time.
    if (time < sender.mutedUntil) {
        if (TakeChatToken(slot, time)) {
            SendServerText(slot, "you are muted");
        }
        return;
    }
    // Text is cleaned before a token is spent, so a message that cleans down to nothing costs no
    // allowance.
    const std::string text = SanitizeChatText(message.text, kChatCapacity);
    if (text.empty()) {
        return;
    }
    if (!TakeChatToken(slot, time)) {
        return;
    }
    std::printf("[chat] %s: %s\n", sender.name.c_str(), text.c_str());

    ChatLineMessage line;
    line.sender = static_cast<uint8_t>(slot);
    line.fromServer = false;
    line.text = text;
    // The line is encoded once and the same bytes go to each recipient, the sender included, since
    // its own slot is in the room.
    MessageBuffer<ChatLineMessage> words{};
    const int length = EncodeMessage(line, words);
    if (length <= 0) {
        return;
    }
    for (const ClientSlot& client : slots) {
        if (client.inUse && !client.bot && client.room == sender.room) {
            SendDatagram(client, words.data(), length);
        }
    }
}

bool Server::TakeChatToken(int slot, double time)
{
    ClientSlot& sender = slots[static_cast<size_t>(slot)];
    const double elapsed = std::max(time - sender.lastChatTime, 0.0);
    sender.lastChatTime = time;
    sender.chatTokens = static_cast<float>(std::min(static_cast<double>(tuning.chat.chatBurst),
                                                    static_cast<double>(sender.chatTokens) +
                                                        elapsed * static_cast<double>(tuning.chat.chatRate)));
    if (sender.chatTokens < 1.0f) {
        // Refusals are counted, and the last offender's slot and name are kept for reporting.
        ++intakeCounts.chatDropped;
        intakeCounts.lastChatDropper = slot;
        intakeCounts.lastChatDropperName = sender.name;
        return false;
    }
    sender.chatTokens -= 1.0f;
    return true;
}

int Server::FindPlayerByName(int room, const std::string& query, bool* ambiguous) const
{
    if (ambiguous != nullptr) {
        *ambiguous = false;
    }
    // An exact name match wins outright, even when other names start with the query; bots in the
    // room can be matched too.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].inUse && slots[i].room == room && EqualsIgnoreCase(slots[i].name, query)) {
            return static_cast<int>(i);
        }
    }
    int found = -1;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].inUse || slots[i].room != room || !StartsWithIgnoreCase(slots[i].name, query)) {
            continue;
        }
        // A second prefix match makes the query ambiguous, and no player is returned.
        if (found >= 0) {
            if (ambiguous != nullptr) {
                *ambiguous = true;
            }
            return -1;
        }
        found = static_cast<int>(i);
    }
    return found;
}

void Server::HandleCommand(int slot, BitReader& reader, double time)
{
    CommandMessage message;
    if (!ReadMessage(reader, message)) {
        return;
    }
    const int room = RoomOfPlayer(slot);
    if (room < 0) {
        return;
    }
    std::string word;
    std::vector<std::string> args;
    // A line that does not parse as a command is dropped without an answer and costs no token.
    if (!ParseChatCommand(message.line, &word, &args)) {
        return;
    }
    // Every command is answered, and a refused one also logged: the chat allowance bounds both.
    // Ranked accounts are trusted to act in bursts (a moderator clearing out a room).
    if (slots[static_cast<size_t>(slot)].role == 0 && !TakeChatToken(slot, time)) {
        return;
    }
    const ChatCommand* command = FindChatCommand(word);
    if (command == nullptr) {
        SendServerText(slot, "no such command");
        return;
    }
    ClientSlot& sender = slots[static_cast<size_t>(slot)];
    // Roles are compared as numbers, so any role at or above the command's requirement may run it.
    if (sender.role < command->role) {
        SendServerText(slot, command->role < 2 ? "that command is for moderators" : "that command is for ZELL");
        std::printf("[mod] player %d (%s) tried /%s without rights\n", slot, sender.name.c_str(), word.c_str());
        return;
    }
    // Only the first argument is checked here; the commands below validate any later arguments
    // themselves.
    if (args.empty() && command->argCount > 0 && !command->args[0].optional) {
        SendServerText(slot, ChatCommandUsage(*command));
        return;
    }
    const std::string name = command->name;
    if (name == "give_coins") {
        GiveCoins(slot, args);
        return;
    }
    if (name != "mute" && name != "unmute" && name != "kick") {
        SendServerText(slot, "that command is not run by the server");
        return;
    }

    bool ambiguous = false;
    const int target = FindPlayerByName(room, args[0], &ambiguous);
    if (target < 0) {
        SendServerText(slot, ambiguous ? "more than one player matches that" : "nobody here by that name");
        return;
    }
    ClientSlot& victim = slots[static_cast<size_t>(target)];
    // Equal rank is refused as well, which also stops a sender from targeting themself.
    if (victim.role >= sender.role) {
        SendServerText(slot, target == slot ? "you cannot use that on yourself" : "that player outranks you, or matches you");
        return;
    }
    const std::string senderName = sender.name;
    const std::string targetName = victim.name;

    // Every argument after the name becomes the reason, joined with single spaces; the room is
    // told before the kick, while the target is still in it.
    if (name == "kick") {
        std::string reason;
        for (size_t i = 1; i < args.size(); ++i) {
            reason += (i > 1 ? " " : "") + args[i];
        }
        SendRoomNotice(room, Format("%s kicked %s", senderName.c_str(), targetName.c_str()));
        std::printf("[mod] %s kicked %s (%s)\n", senderName.c_str(), targetName.c_str(),
                    reason.empty() ? "no reason given" : reason.c_str());
        KickClient(target, reason);
        return;
    }
    // Unmute clears both the match mute and any timed mute.
    if (name == "unmute") {
        victim.matchMute = 0;
        victim.mutedUntil = 0.0;
        SendRoomNotice(room, Format("%s can talk again", targetName.c_str()));
        std::printf("[mod] %s unmuted %s\n", senderName.c_str(), targetName.c_str());
        return;
    }

    std::string notice;
    bool timed = false;
    if (args.size() >= 2) {
        const char* text = args[1].c_str();
        char* end = nullptr;
        // strtod sets errno only on failure, so it is cleared first to keep an older ERANGE from
        // being read.
        errno = 0;
        const double value = std::strtod(text, &end);
        if (end == text || errno == ERANGE || !std::isfinite(value)) {
            SendServerText(slot, "minutes has to be a number");
            return;
        }
        // Written as a negation so that zero, negative values and NaN are all refused.
        if (!(value > 0.0)) {
            SendServerText(slot, "minutes has to be more than zero");
            return;
        }
        // Longer requests are cut to the cap, so "5000" mutes for 1440 minutes; fractional minutes
        // are kept in mutedUntil, while the notice shows them rounded.
        const double minutes = std::min(value, kMaxMuteMinutes);
        // A timed mute replaces a match mute, and the else branch does the reverse, so at most one
        // kind is in force.
        victim.matchMute = 0;
        victim.mutedUntil = time + minutes * 60.0;
        notice = Format("%s is muted for %.0f min", targetName.c_str(), minutes);
        timed = true;
    } else {
        victim.matchMute = 1;
        victim.mutedUntil = 0.0;
        notice = Format("%s is muted for this match", targetName.c_str());
    }
    SendRoomNotice(room, notice);
    std::printf("[mod] %s muted %s (%s)\n", senderName.c_str(), targetName.c_str(), timed ? "timed" : "this match");
}

void Server::GiveCoins(int slot, const std::vector<std::string>& args)
{
    // The amount is checked before the target is searched, so a bad amount is reported even when
    // the name would fail too.
    const long amount = args.empty() ? -1 : ParseCoinAmount(args[0]);
    if (amount < 0) {
        SendServerText(slot, "amount has to be a whole number from 1 to 100000");
        return;
    }
    int target = slot;
    if (args.size() >= 2) {
        bool ambiguous = false;
        // The receiver is looked up in the sender's room, by the same exact-then-prefix rule as
        // the moderation commands.
        target = FindPlayerByName(slots[static_cast<size_t>(slot)].room, args[1], &ambiguous);
        if (target < 0) {
            SendServerText(slot, ambiguous ? "more than one player matches that" : "nobody here by that name");
            return;
        }
    }
    if (tuning.account.enabled == 0) {
        SendServerText(slot, "this server cannot reach the account service");
        return;
    }
    const ClientSlot& receiver = slots[static_cast<size_t>(target)];
    if (!receiver.inUse || receiver.bot || receiver.accountName.empty()) {
        SendServerText(slot, target == slot ? "you are not signed in to an account here"
                                            : "that player is not signed in to an account");
        return;
    }
    const std::string senderName = slots[static_cast<size_t>(slot)].name;
    const std::string targetName = receiver.name;
    const std::string account = receiver.accountName;
    // For account ab"c and amount 50 the body is {"account":"ab\"c","amount":50}.
    const std::string body =
        "{\"account\":\"" + JsonEscaped(account) + "\",\"amount\":" + std::to_string(amount) + "}";
    const LoopbackReply reply = LoopbackPost(tuning.account.host, tuning.account.port, tuning.account.coinGrantPath,
                                             body, tuning.account.requestTimeoutMs);
    if (!reply.ok) {
        SendServerText(slot, "the account service refused that");
        std::printf("[mod] %s: /give_coins %ld to %s failed: %s\n", senderName.c_str(), amount, targetName.c_str(),
                    reply.error.empty() ? "no reason given" : reply.error.c_str());
        return;
    }
    // The reply's balance is optional: with it the sender reads "gave 50 coins to yourself (now
    // 150)", without it the parenthetical is left out.
    const std::string balance = ExtractJsonString(reply.body, "ironCoins");
    const bool self = target == slot;
    SendServerText(slot, Format("gave %ld coins to %s%s%s%s", amount, self ? "yourself" : targetName.c_str(),
                                balance.empty() ? "" : " (now ", balance.c_str(), balance.empty() ? "" : ")"));
    if (!self) {
        SendServerText(target, Format("%s gave you %ld coins", senderName.c_str(), amount));
    }
    std::printf("[mod] %s gave %ld coins to %s (%s)\n", senderName.c_str(), amount, targetName.c_str(),
                account.c_str());
}

void Server::KickClient(int slot, const std::string& reason)
{
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size() || !slots[static_cast<size_t>(slot)].inUse) {
        return;
    }
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    KickedMessage kicked;
    // The reason is cut to the length the kick message allows.
    kicked.reason = reason.substr(0, kMaxKickReasonLength);
    MessageBuffer<KickedMessage> words{};
    const int length = EncodeMessage(kicked, words);
    if (length > 0 && !client.bot) {
        // The notice is sent three times, since any single datagram may be lost, and before
        // DisconnectClient while the slot is still in use.
        for (int i = 0; i < 3; ++i) {
            SendDatagram(client, words.data(), length);
        }
    }
    // The client is disconnected even when it is a bot or encoding failed and no notice went out.
    DisconnectClient(slot, "kicked");
}

}  // namespace net
