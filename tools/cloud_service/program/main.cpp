// cloud_service: the game's sign-in and cloud-save service on the loopback address.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "tools/cloud_service/cloud_server.h"
#include "tools/cloud_service/postgres_record_store.h"
#include "tools/cloud_service/sqlite_record_store.h"

namespace {

// The handler writes this while the main thread reads it. volatile std::sig_atomic_t is a type the
// language lets a signal handler store to, and volatile makes the waiting loop read it afresh each
// time round.
volatile std::sig_atomic_t stopRequested = 0;

// Sets the flag and nothing more, because printing, locking or stopping the server is not allowed
// inside a signal handler; main sees the flag and does the real work.
void OnSignal(int) { stopRequested = 1; }

const char* kUsage =
    "usage: cloud_service [options]\n"
    "  --db FILE|URL      where accounts, sessions and records live: an SQLite file (default\n"
    "                     cloud_service.sqlite) or a postgresql://user@host/db address\n"
    "  --connections N    connections to PostgreSQL (default 16)\n"
    "  --host HOST        loopback address to listen on: 127.0.0.1 (default), ::1 or localhost\n"
    "  --port N           port (default 0: any free port; the chosen one is printed)\n"
    "  --threads N        worker threads (default 64)\n"
    "  --password-cost N  hash iterations of a new password (default 310000; at least 1000)\n"
    "  --per-address N    connections one client address may hold at once (default 16)\n"
    "  --request-ms N     time for a whole request to arrive, and again for its answer (default 10000)\n"
    "  --idle-ms N        a connection idle this long between requests is closed (default 5000)\n"
    "  --fault MODE       start with a fault: none, fail, timeout, hang, garbage\n"
    "  --slow-ms N        how late the timeout fault answers (default 5000)\n"
    "  --help             show this text\n"
    "While running, a line \"fault MODE\" on standard input switches the fault.\n";

bool IsLoopback(const std::string& host) { return host == "127.0.0.1" || host == "::1" || host == "localhost"; }

}  // namespace

// Exit codes: 0 after --help or a requested stop, 2 for a bad command line, 1 when the store or
// the server throws. A repeated option overwrites the earlier value.
int main(int argc, char** argv) {
    std::string db = "cloud_service.sqlite";
    cloud_service::ServerOptions options;
    cloud_service::Fault fault = cloud_service::Fault::None;
    int connections = 16;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop's own ++i then
        // passes over it: for "--port 8080" at i = 1, i becomes 2 here and 3 for the next option.
        // The text is taken whatever it looks like, even when it begins with "--".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "cloud_service: %s needs a value\n%s", arg.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        // std::stoi throws when the text does not start with a number or the number does not fit
        // an int; both end in the catch below, which names the option and exits with 2.
        try {
            if (arg == "--db") db = value();
            else if (arg == "--host") options.host = value();
            else if (arg == "--port") options.port = std::stoi(value());
            else if (arg == "--threads") options.threads = std::stoi(value());
            else if (arg == "--connections") connections = std::stoi(value());
            else if (arg == "--password-cost") options.passwordIterations = std::stoi(value());
            else if (arg == "--per-address") options.connectionsPerAddress = std::stoi(value());
            else if (arg == "--request-ms") options.requestMilliseconds = std::stoi(value());
            else if (arg == "--idle-ms") options.idleMilliseconds = std::stoi(value());
            else if (arg == "--slow-ms") options.slowMilliseconds = std::stoi(value());
            else if (arg == "--fault") {
                auto parsed = cloud_service::ParseFault(value());
                // Thrown so that an unknown mode gets the same message and exit code as a
                // malformed number.
                if (!parsed) throw std::invalid_argument("unknown fault");
                fault = *parsed;
            } else if (arg == "--help") {
                std::fputs(kUsage, stdout);
                return 0;
            } else {
                std::fprintf(stderr, "cloud_service: unknown option %s\n%s", arg.c_str(), kUsage);
                return 2;
            }
        } catch (const std::exception&) {
            std::fprintf(stderr, "cloud_service: bad value for %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    // The checks from here on run once all options are read, so their order does not matter, and
    // before the store is opened, so a refused command line creates no database file.
    if (!IsLoopback(options.host)) {
        std::fprintf(stderr, "cloud_service: listens on the loopback address only, not %s\n", options.host.c_str());
        return 2;
    }
    if (options.passwordIterations < 1000 || options.passwordIterations > 10'000'000) {
        std::fprintf(stderr, "cloud_service: --password-cost must be 1000 to 10000000\n%s", kUsage);
        return 2;
    }
    // Checked for an SQLite store as well, though the number is passed to the PostgreSQL store
    // alone.
    if (connections < 1 || connections > 1000) {
        std::fprintf(stderr, "cloud_service: --connections must be 1 to 1000\n%s", kUsage);
        return 2;
    }
    if (options.threads < 1 || options.connectionsPerAddress < 1 || options.requestMilliseconds < 1 ||
        options.idleMilliseconds < 1) {
        std::fprintf(stderr, "cloud_service: --threads, --per-address, --request-ms and --idle-ms must be positive\n%s",
                     kUsage);
        return 2;
    }
    // 0 passes, since it asks for any free port.
    if (options.port < 0 || options.port > 65535) {
        std::fprintf(stderr, "cloud_service: port out of range\n");
        return 2;
    }

    try {
        // Declared before the server, which is given a reference to it: locals are destroyed in
        // reverse order, so the store outlives the server.
        std::unique_ptr<cloud_service::RecordStore> store;
        if (cloud_service::PostgresRecordStore::IsAddress(db))
            store = std::make_unique<cloud_service::PostgresRecordStore>(db, connections);
        else
            store = std::make_unique<cloud_service::SqliteRecordStore>(db);
        cloud_service::CloudServer server(*store, options);
        // Set before Start so that the very first request already meets the chosen fault.
        server.SetFault(fault);
        server.Start();
        std::printf("listening on %s\n", server.BaseUrl().c_str());
        // stdout is usually fully buffered when it is a pipe, so without the flush a parent
        // process waiting for the address would not see it.
        std::fflush(stdout);

        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        // Reading standard input blocks, so it gets its own thread; when the input ends this loop
        // ends, while the service keeps running until a signal.
        std::thread control([&server] {
            std::string line;
            while (!stopRequested && std::getline(std::cin, line)) {
                // rfind with position 0 is a prefix test. "fault hang" passes and substr(6) leaves
                // "hang"; a line without the prefix is ignored silently.
                if (line.rfind("fault ", 0) != 0) continue;
                if (auto parsed = cloud_service::ParseFault(line.substr(6))) server.SetFault(*parsed);
                else std::fprintf(stderr, "cloud_service: unknown fault\n");
            }
        });
        control.detach();
        while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Reached within about 100 ms of the signal, the length of one sleep in the loop above.
        server.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cloud_service: %s\n", e.what());
        return 1;
    }
    return 0;
}
