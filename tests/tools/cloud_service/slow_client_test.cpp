// Slow clients on the loopback address: many connections that send a header line now and then
// must not shut out a normal client, and the service closes them itself.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tools/cloud_service/cloud_server.h"
#include "tools/cloud_service/sqlite_record_store.h"

namespace cloud_service {
namespace {

using Clock = std::chrono::steady_clock;

// A TCP socket from the given loopback address to 127.0.0.1:port, or -1.
int Connect(const char* from, int port) {
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) return -1;
    // Binding before connecting chooses the source address, so one machine can look like two
    // clients to the service. The port stays zero, which lets the system pick a free one.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (::bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        ::connect(sock, reinterpret_cast<sockaddr*>(&remote), sizeof(remote)) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}

// The service closes many of these sockets while the test still writes to them. MSG_NOSIGNAL keeps
// such a write from ending the process with SIGPIPE, MSG_DONTWAIT keeps one full socket from
// holding up the others, and the result is ignored because failure is expected.
void Send(int sock, const std::string& text) {
    [[maybe_unused]] ssize_t sent = ::send(sock, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Everything the server sends until it closes the connection or the time is up.
std::string ReadUntilClosed(int sock, Clock::time_point until, bool& closed) {
    std::string got;
    closed = false;
    char buffer[4096];
    while (Clock::now() < until) {
        pollfd fd{sock, POLLIN, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        // Time may run out between the loop's check and this line, and poll takes a negative
        // timeout as waiting for ever, hence the floor of 1 ms. A timeout or an interrupted poll
        // goes back to the loop's check.
        if (::poll(&fd, 1, static_cast<int>(std::max<int64_t>(1, left))) <= 0) continue;
        ssize_t n = ::recv(sock, buffer, sizeof(buffer), 0);
        // Zero is an orderly close and a negative result an error such as a reset; both mean the
        // connection is gone.
        if (n <= 0) {
            closed = true;
            break;
        }
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

class SlowClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name has no test in it, so tests of one process use the same folder in turn, each
        // clearing it first.
        dir_ = std::filesystem::temp_directory_path() / ("bubble-slowclient-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        store_ = std::make_unique<SqliteRecordStore>((dir_ / "cloud.sqlite").string());
        ServerOptions options;
        options.threads = 8;
        // The tests' own time limits are set against these: a slow request must be cut within six
        // seconds and an idle connection within three.
        options.requestMilliseconds = 1500;
        options.idleMilliseconds = 1000;
        options.connectionsPerAddress = 4;
        server_ = std::make_unique<CloudServer>(*store_, options);
        server_->Start();
    }
    void TearDown() override {
        server_.reset();
        store_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::unique_ptr<SqliteRecordStore> store_;
    std::unique_ptr<CloudServer> server_;
};

TEST_F(SlowClientTest, ANormalRequestIsAnsweredWhileSlowSocketsAreOpenAndTheSlowOnesAreClosed) {
    constexpr int kSlow = 200;
    std::vector<int> slow;
    for (int i = 0; i < kSlow; ++i) {
        int sock = Connect("127.0.0.1", server_->Port());
        ASSERT_GE(sock, 0) << "slow socket " << i;
        // The blank line that ends a header never follows, so the service is left waiting for the
        // rest of the request.
        Send(sock, "GET /v1/session HTTP/1.1\r\n");
        slow.push_back(sock);
    }
    // A header line every 200 ms on every slow socket: no single read ever waits long.
    std::atomic<bool> done{false};
    std::thread dribble([&] {
        // The thread stops by itself after eight seconds, longer than the waits below are meant to
        // last.
        const auto end = Clock::now() + std::chrono::seconds(8);
        for (int line = 0; !done && Clock::now() < end; ++line) {
            for (int sock : slow) Send(sock, "X-Slow-" + std::to_string(line) + ": 1\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });

    // Long enough for the slow sockets to reach the service and send a first round, yet well short
    // of the 1500 ms after which a request is cut off.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int normal = Connect("127.0.0.2", server_->Port());
    ASSERT_GE(normal, 0);
    Send(normal, "GET /v1/session HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    bool normalClosed = false;
    const std::string answer = ReadUntilClosed(normal, Clock::now() + std::chrono::seconds(5), normalClosed);
    ::close(normal);
    // The request carries no session, so a 401 is the proper answer and proof that it was handled.
    EXPECT_EQ(answer.rfind("HTTP/1.1 401", 0), 0u) << "no answer to a normal request: " << answer;

    // Every slow socket is closed by the service, refused at once or past its deadline.
    int closed = 0;
    // One deadline for all 200 sockets, read in turn. One that is already closed returns at once,
    // so the loop mostly waits for the few that were let in, while header lines keep going out.
    const auto until = Clock::now() + std::chrono::seconds(6);
    for (int sock : slow) {
        bool wasClosed = false;
        ReadUntilClosed(sock, until, wasClosed);
        closed += wasClosed ? 1 : 0;
    }
    done = true;
    // The thread has to end before the sockets are closed, or it could write to a descriptor
    // number that is already in use for something else.
    dribble.join();
    for (int sock : slow) ::close(sock);
    EXPECT_EQ(closed, kSlow);
}

TEST_F(SlowClientTest, AnIdleConnectionIsClosed) {
    int sock = Connect("127.0.0.1", server_->Port());
    ASSERT_GE(sock, 0);
    // Without "Connection: close", HTTP/1.1 keeps the connection open after the answer, so the
    // close must come from the service's idle limit of 1000 ms.
    Send(sock, "GET /v1/session HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    bool closed = false;
    const std::string answer = ReadUntilClosed(sock, Clock::now() + std::chrono::seconds(3), closed);
    ::close(sock);
    EXPECT_EQ(answer.rfind("HTTP/1.1 401", 0), 0u) << answer;
    EXPECT_TRUE(closed) << "a kept-alive connection with nothing more to say stays open";
}

}  // namespace
}  // namespace cloud_service
