// The output relay in front of a descriptor whose reader has stopped: writers never wait, lines
// that do not fit are lost whole, and what was taken arrives once the reader reads again.
#include "platform/output_relay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(OutputRelay, WritersNeverWaitOnAStoppedReaderAndLinesArriveWhole)
{
    int slow[2];
    ASSERT_EQ(pipe(slow), 0);
    // The descriptor the program writes to; nobody reads the other end yet.
    const int out = dup(slow[1]);
    ASSERT_GE(out, 0);
    close(slow[1]);
    ASSERT_TRUE(StartOutputRelay(out));

    // Far more than the pipes hold. A writer that had to wait would never get past this loop.
    const std::string line = std::string(90, 'x') + "\n";
    int taken = 0;
    int refused = 0;
    for (int i = 0; i < 100000; ++i) {
        const ssize_t written = write(out, line.data(), line.size());
        if (written == static_cast<ssize_t>(line.size())) {
            ++taken;
        } else {
            ASSERT_EQ(written, -1);
            ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
            ++refused;
        }
    }
    EXPECT_GT(taken, 0);
    EXPECT_GT(refused, 0);

    // The reader comes back: everything taken arrives, line by line, and then the end.
    std::string arrived;
    std::thread reader([&] {
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(slow[0], buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            arrived.append(buffer, static_cast<size_t>(got));
        }
    });
    const std::string last = "the last line\n";
    for (int attempt = 0; attempt < 10000; ++attempt) {
        if (write(out, last.data(), last.size()) == static_cast<ssize_t>(last.size())) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    StopOutputRelay();
    close(out);  // the descriptor has its original output back; this is its last write end here
    reader.join();
    close(slow[0]);

    std::istringstream lines(arrived);
    std::string text;
    int whole = 0;
    while (std::getline(lines, text) && text != "the last line") {
        ASSERT_EQ(text + "\n", line);
        ++whole;
    }
    EXPECT_EQ(whole, taken);
    EXPECT_EQ(text, "the last line");
}

TEST(OutputRelay, StoppingWithoutARelayDoesNothing)
{
    StopOutputRelay();
    SUCCEED();
}

}  // namespace
