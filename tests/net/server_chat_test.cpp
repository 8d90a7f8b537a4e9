// Chat and the moderation commands through the server's own intake: every player is a real local
// UDP socket that sends its lines to the server's socket and reads back what the server answered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/chat_messages.h"
#include "net/chat_text.h"
#include "net/server.h"
#include "server_rules_rig.h"

namespace serverchattest {

using testing::HasSubstr;

// Four players in room 0: a staff member, a moderator and two plain players; a fifth player sits
// in another room.
struct ChatRig {
    // Mode 0 and teams 0, 1, 0, 1, 0 for the five slots. The constructor adds roles 2, 1, 0, 0, 0,
    // which the tests treat as staff, moderator and plain player.
    rulesrig::Rig rig{0, 3, {0, 1, 0, 1, 0}};
    double now = 50.0;

    ChatRig()
    {
        const char* names[] = {"Boss", "Warden", "Rook", "Rooky", "Faraway"};
        const uint8_t roles[] = {2, 1, 0, 0, 0};
        for (int i = 0; i < 5; ++i) {
            rig.Slot(i).name = names[i];
            rig.Slot(i).role = roles[i];
        }
        // Room 1 is opened before slot 4 moves into it, so Faraway is a live player that room-0
        // lookups and relays have to leave out.
        baresrv::OpenRoom(*rig.server, 1, true);
        rig.Slot(4).room = 1;
        // The server's clock starts equal to the rig's, so the chat allowance and the mute
        // deadlines count from the same point.
        rig.server->now = now;
    }

    template <class Message>
    void From(int slot, const Message& message)
    {
        net::MessageBuffer<Message> words{};
        // Encodes the message into a buffer sized for its type; a length of zero or less means it
        // did not encode. The fatal assertion then returns only from From, not from the calling
        // test.
        const int length = net::EncodeMessage(message, words);
        ASSERT_GT(length, 0);
        // The bytes leave from the sender's own socket, so the server sees them arrive from that
        // player's address and puts them down to that slot.
        ASSERT_TRUE(rig.inboxes[static_cast<size_t>(slot)]->socket.SendTo(
            net::LoopbackAddress(rig.server->socket.Port()), words.data(), length));
        rig.server->tick += 1;  // each line in a tick of its own, inside the per-tick message limit
        // ReceivePackets gets the rig's now, not the server's. Moving chat.now is how the tests
        // move time for the allowance and for timed mutes without ticking the simulation.
        rig.server->ReceivePackets(now);
    }
    void Say(int slot, const std::string& text) { From(slot, net::ChatMessage{text}); }
    // Chat and commands travel as different message types; a command line without a leading slash
    // draws no answer, as the commands test shows.
    void Command(int slot, const std::string& line) { From(slot, net::CommandMessage{line}); }

    // The lines a player received: "sender: text", server texts as "server: text".
    std::vector<std::string> Heard(int slot)
    {
        std::vector<std::string> lines;
        // Reads every chat line queued in the slot's inbox. The Clear that follows means each call
        // reports only lines that are new since the last call, so the tests also call Heard just
        // to throw old lines away.
        for (const net::ChatLineMessage& line : rig.inboxes[static_cast<size_t>(slot)]->All<net::ChatLineMessage>()) {
            // The sender is named after whoever holds that slot now, so a line has to be read
            // before its sender's slot changes hands.
            lines.push_back((line.fromServer ? std::string("server") : rig.Slot(line.sender).name) + ": " + line.text);
        }
        rig.inboxes[static_cast<size_t>(slot)]->Clear();
        return lines;
    }
};

using Lines = std::vector<std::string>;

TEST(ServerChat, TextIsCleanedAndRelayedOnlyInsideTheSendersRoom)
{
    // With a limit of 97, control characters such as \x01 and the tab are dropped rather than
    // turned into spaces, runs of spaces fold to one and the ends are trimmed. 120 characters come
    // back as 96, one under the limit, and a text of only spaces comes back empty.
    EXPECT_EQ(net::SanitizeChatText("  hello \x01  world  ", 97), "hello world");
    EXPECT_EQ(net::SanitizeChatText("a\tb", 97), "ab");
    EXPECT_EQ(net::SanitizeChatText(std::string(120, 'x'), 97).size(), 96u);
    EXPECT_EQ(net::SanitizeChatText("    ", 97), "");

    ChatRig chat;
    testing::internal::CaptureStdout();
    // \x7f is removed as well, and the spaces around it fold, giving "good game".
    chat.Say(2, "  good   game \x7f ");
    // A line that cleans to nothing is neither logged nor relayed: the captured output holds
    // Rook's first line alone.
    chat.Say(3, "   ");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[chat] Rook: good game\n");
    // Every player in room 0 gets the relayed line once, the sender included.
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(chat.Heard(slot), Lines{"Rook: good game"}) << slot;
    }
    EXPECT_TRUE(chat.Heard(4).empty());
}

TEST(ServerChat, TheAllowanceLetsThreeLinesThroughAndRefillsOverTime)
{
    ChatRig chat;
    testing::internal::CaptureStdout();
    // Four lines in one instant: the first three use up the burst, and the fourth is dropped
    // without any answer to the sender.
    for (int i = 0; i < 4; ++i) {
        chat.Say(2, "line " + std::to_string(i));
    }
    EXPECT_EQ(chat.Heard(2), (Lines{"Rook: line 0", "Rook: line 1", "Rook: line 2"}));
    // After 1.50 s the refill is 1.50 × 0.65 = 0.975 of a token, under one, so "too soon" is
    // dropped silently too.
    chat.now += 1.50;
    chat.Say(2, "too soon");
    chat.now += 0.05;  // 1.55 s in all: one token refilled at 0.65 a second
    // 1.55 × 0.65 = 1.0075 tokens, enough for exactly one line.
    chat.Say(2, "now");
    // The log is read only to end the capture.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(chat.Heard(2), Lines{"Rook: now"});
}

TEST(ServerChat, MutesAreAnnouncedAnsweredAndLifted)
{
    ChatRig chat;
    testing::internal::CaptureStdout();
    // Player names match without regard to case, so "rook" finds Rook. The staff member in slot 0
    // gets the announcement like the other players in room 0.
    chat.Command(1, "/mute rook");
    EXPECT_EQ(chat.Heard(0), Lines{"server: Rook is muted for this match"});
    chat.Say(2, "let me talk");
    // The muted player gets the announcement and then a private refusal of his line; the refusal
    // of a match mute names the match.
    EXPECT_EQ(chat.Heard(2), (Lines{"server: Rook is muted for this match", "server: you are muted for this match"}));
    EXPECT_EQ(chat.Heard(3), Lines{"server: Rook is muted for this match"});  // never the muted line
    // Unmute finds "Rook" the same way and is announced to the room, and after it the next line is
    // relayed as usual.
    chat.Command(1, "/unmute Rook");
    chat.Say(2, "thanks");
    EXPECT_EQ(chat.Heard(3), (Lines{"server: Rook can talk again", "Rook: thanks"}));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_THAT(log, HasSubstr("[mod] Warden muted Rook (this match)\n"));
    EXPECT_THAT(log, HasSubstr("[mod] Warden unmuted Rook\n"));

    // Timed mutes.
    const struct {
        const char* minutes;
        const char* answer;  // to the moderator
        double mutedFor;     // seconds, 0 when refused
    } cases[] = {
        {"5000", "server: Rook is muted for 1440 min", 1440 * 60.0},
        {"2.5x", "server: Rook is muted for 2 min", 150.0},
        {"0", "server: minutes has to be more than zero", 0.0},
        {"-3", "server: minutes has to be more than zero", 0.0},
        {"soon", "server: minutes has to be a number", 0.0},
        {"1e999", "server: minutes has to be a number", 0.0},
    };
    // 5000 minutes is capped at 1440. "2.5x" is read as 2.5 minutes with the trailing text
    // ignored: it mutes for 150 s, though the answer shows whole minutes. Zero, negative,
    // non-numeric and overflowing values are refused and leave mutedUntil at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        // Each case starts from an unmuted Rook and an emptied moderator inbox, so only this
        // command's answer is checked.
        chat.rig.Slot(2).mutedUntil = 0.0;
        chat.Heard(1);
        testing::internal::CaptureStdout();
        chat.Command(1, std::string("/mute rook ") + c.minutes);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(chat.Heard(1), Lines{c.answer});
        // A timed mute stores an absolute deadline, the rig's now plus the length in seconds; 2.5
        // min gives now + 150.
        EXPECT_DOUBLE_EQ(chat.rig.Slot(2).mutedUntil, c.mutedFor > 0 ? chat.now + c.mutedFor : 0.0);
    }
    // A timed mute ends by itself.
    chat.Heard(2);
    // A one-minute mute ends 60 s later, so the line sent at 61 s is relayed. The refusal of a
    // timed mute lacks "for this match", and the muted player also gets the announcement.
    chat.Command(1, "/mute rook 1");
    chat.Say(2, "muted");
    chat.now += 61.0;
    chat.Say(2, "free");
    EXPECT_EQ(chat.Heard(2), (Lines{"server: Rook is muted for 1 min", "server: you are muted", "Rook: free"}));
}

TEST(ServerChat, CommandsAnswerWithTheirRightsUsageAndTargets)
{
    ChatRig chat;
    const struct {
        int sender;
        const char* line;
        const char* answer;  // nullptr: nothing
    } cases[] = {
        {2, "/mute rooky", "that command is for moderators"},
        {1, "/give_coins 5", "that command is for ZELL"},
        {1, "/kick", "/kick <player> [reason]"},
        {1, "/hidechat", "that command is not run by the server"},
        {1, "/dance", "no such command"},
        {1, "hello there", nullptr},
        {1, "/mute roo", "more than one player matches that"},
        {1, "/mute faraway", "nobody here by that name"},
        {1, "/mute warden", "you cannot use that on yourself"},
        {1, "/mute boss", "that player outranks you, or matches you"},
        {0, "/MUTE warden", "Warden is muted for this match"},
        {1, "/mute rook", "Rook is muted for this match"},
    };
    // The rows run from refusals to successes. "roo" begins both Rook and Rooky, Faraway is in
    // another room, and Boss outranks Warden. The command word matches without regard to case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // ClearAll empties the inboxes but keeps mutes from earlier rows. Warden, muted by Boss in
        // the next-to-last row, still runs /mute rook in the last row, so a mute does not stop
        // commands.
        chat.rig.ClearAll();
        testing::internal::CaptureStdout();
        chat.Command(c.sender, c.line);
        const std::string log = testing::internal::GetCapturedStdout();
        const Lines heard = chat.Heard(c.sender);
        if (c.answer == nullptr) {
            EXPECT_TRUE(heard.empty());
        } else {
            EXPECT_EQ(heard, Lines{std::string("server: ") + c.answer});
        }
        // Answers that refuse for lack of rights are also logged, on a line ending " without
        // rights".
        if (std::string(c.answer ? c.answer : "").find("is for") != std::string::npos) {
            EXPECT_THAT(log, HasSubstr(" without rights\n"));
        }
    }
    // The exact name wins over a longer one it begins.
    EXPECT_EQ(chat.rig.server->FindPlayerByName(0, "ROOK"), 2);
    EXPECT_EQ(chat.rig.server->FindPlayerByName(0, "rooky"), 3);
    bool ambiguous = false;
    // An empty name begins every name, so several players match and the lookup reports the
    // ambiguity with -1.
    EXPECT_EQ(chat.rig.server->FindPlayerByName(0, "", &ambiguous), -1);
    EXPECT_TRUE(ambiguous);
}

TEST(ServerChat, AKickSendsThreeNoticesLogsAndFreesTheSlot)
{
    ChatRig chat;
    testing::internal::CaptureStdout();
    // The command word matches without regard to case. Runs of spaces in the reason are folded,
    // both in the log and in the notice.
    chat.Command(1, "/Kick rooky spamming   the chat");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_THAT(log, HasSubstr("[mod] Warden kicked Rooky (spamming the chat)\n"));
    EXPECT_THAT(log, HasSubstr("[server] client 3 disconnected (kicked)\n"));
    // The kicked player gets the notice three times, each with the reason, and his slot is then no
    // longer in use.
    const auto kicks = chat.rig.inboxes[3]->All<net::KickedMessage>();
    ASSERT_EQ(kicks.size(), 3u);
    EXPECT_EQ(kicks[0].reason, "spamming the chat");
    EXPECT_FALSE(chat.rig.Slot(3).inUse);
    // The players who remain get a server line naming the moderator and the kicked player, without
    // the reason.
    EXPECT_EQ(chat.Heard(2), Lines{"server: Warden kicked Rooky"});

    testing::internal::CaptureStdout();
    // Rooky's slot is free now, so "rook" finds only Rook; with no words after the name, the log
    // says "no reason given".
    chat.Command(1, "/kick rook");
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("[mod] Warden kicked Rook (no reason given)\n"));
    EXPECT_EQ(chat.rig.inboxes[2]->All<net::KickedMessage>().size(), 3u);
}

// A moderator may kick in any words, a shutdown's too: the kick is still a kick.
TEST(ServerChat, AKickInTheWordsOfAShutdownIsAKick)
{
    ChatRig chat;
    testing::internal::CaptureStdout();
    chat.Command(1, "/kick rooky the server is shutting down");
    testing::internal::GetCapturedStdout();
    const auto kicks = chat.rig.inboxes[3]->All<net::KickedMessage>();
    ASSERT_EQ(kicks.size(), 3u);
    // The reason text equals the server's shutdown text exactly, yet the shutdown flag stays
    // false: the flag, not the wording, marks a shutdown.
    EXPECT_EQ(kicks[0].reason, net::kShutdownReason);
    EXPECT_FALSE(kicks[0].shutdown);
}

TEST(ServerChat, CoinAmountsAreWholeNumbersFromOneToAHundredThousand)
{
    ChatRig chat;  // the account service is off, so a valid amount gets that answer
    const struct {
        const char* amount;
        bool valid;
    } cases[] = {
        {"0", false}, {"100001", false}, {"1e3", false}, {"+5", false}, {"0000005", false},
        {"000005", true}, {"100000", true}, {"1", true},
    };
    // Amounts are checked as text: a leading sign, an exponent and zero are refused, and 100001 is
    // one over the top. 0000005 is refused while 000005 passes, so the number of digits is limited
    // as well as the value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        chat.Command(0, std::string("/give_coins ") + c.amount);
        EXPECT_EQ(chat.Heard(0), Lines{c.valid ? "server: this server cannot reach the account service"
                                               : "server: amount has to be a whole number from 1 to 100000"});
    }
    // The target is looked up before the account service is tried, so an unknown name gets the
    // lookup's answer instead.
    chat.Command(0, "/give_coins 5 nobody");
    EXPECT_EQ(chat.Heard(0), Lines{"server: nobody here by that name"});
}

TEST(ServerChat, AFloodOfRefusedCommandsOrMutedLinesIsAnsweredOnlyWithinTheAllowance)
{
    const struct {
        const char* what;
        bool muted;
        const char* line;  // sent 40 times in one instant by the plain player Rook
        const char* answer;
    } cases[] = {
        {"refused commands", false, "/kick warden", "server: that command is for moderators"},
        {"a muted player's chat", true, "let me talk", "server: you are muted for this match"},
    };
    // Each case gets a fresh rig, so the allowance and the drop count start from zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChatRig chat;
        // The match mute is set straight on the slot rather than through /mute, so no announcement
        // reaches the inbox.
        chat.rig.Slot(2).matchMute = c.muted ? 1 : 0;
        testing::internal::CaptureStdout();
        // 40 lines, each in a tick of its own but all at the same now, so no token refills during
        // the burst.
        for (int i = 0; i < 40; ++i) {
            if (c.muted) {
                chat.Say(2, c.line);
            } else {
                chat.Command(2, c.line);
            }
        }
        // The burst of three is answered; the rest is dropped without an answer.
        EXPECT_EQ(chat.Heard(2), Lines(3, c.answer));
        std::string log = testing::internal::GetCapturedStdout();
        // Each refused command is logged as a rights refusal, which makes three lines. A muted
        // player's lines log nothing, and the 37 dropped lines log nothing one by one.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.muted ? 0 : 3) << log;

        // The drops are logged as one line a second later.
        testing::internal::CaptureStdout();
        // The three calls, at now, now + 1.0 and now + 1.5, print exactly one summary line between
        // them. It counts 40 − 3 = 37 drops and names the last sender.
        chat.rig.server->PrintIntakeSummary(chat.now);
        chat.rig.server->PrintIntakeSummary(chat.now + 1.0);
        chat.rig.server->PrintIntakeSummary(chat.now + 1.5);
        log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log, "[chat] dropped 37 lines over the chat allowance in the last second, the last from player 2 "
                       "(Rook)\n");

        // The allowance refills as it does for chat.
        chat.now += 1.6;
        testing::internal::CaptureStdout();
        if (c.muted) {
            chat.Say(2, c.line);
        } else {
            chat.Command(2, c.line);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(chat.Heard(2), Lines{c.answer});
    }
}

}  // namespace serverchattest
