/*
 * Runs a throwaway PostgreSQL server for the tests that need one. Start finds the programs, makes
 * a private folder, runs initdb, writes the settings and starts the server; the first step that
 * fails leaves available_ false and its reason in why_, so that a test can skip and say why.
 * NewDatabase then gives a caller an empty database of its own, which Connection and Url turn into
 * the two forms of address libpq takes. The server is shared by the whole process and removed with
 * its folder at the end.
 */
#include "pg_server.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

namespace cloud_test {
namespace {

namespace fs = std::filesystem;

// The folder of initdb and pg_ctl: PATH first, then Debian's versioned folders.
std::string FindBin() {
    // Both programs must be in the same folder, so they belong to one installation. Empty parts of
    // PATH are passed over.
    if (const char* path = std::getenv("PATH")) {
        std::stringstream parts(path);
        std::string dir;
        while (std::getline(parts, dir, ':'))
            if (!dir.empty() && ::access((fs::path(dir) / "initdb").c_str(), X_OK) == 0 &&
                ::access((fs::path(dir) / "pg_ctl").c_str(), X_OK) == 0)
                return dir;
    }
    std::string best;
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop instead of an exception. Among
    // several installations the greatest path as text wins, so 16 goes before 15.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        fs::path bin = entry.path() / "bin";
        if (::access((bin / "initdb").c_str(), X_OK) == 0 && ::access((bin / "pg_ctl").c_str(), X_OK) == 0 &&
            (best.empty() || bin.string() > best))
            best = bin.string();
    }
    return best;
}

struct RunAs {
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Runs the program with its output to the log file; its exit status, or -1.
int Run(const std::vector<std::string>& args, const RunAs& as, const std::string& log) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // Opened for appending, as initdb and pg_ctl write to the same log in turn.
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        // The order matters: once the user id is given up, the process may no longer change its
        // groups. If any step fails the child exits instead of running the program as root.
        if (as.drop && (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0)) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A program ended by a signal has no exit status and counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binding to port 0 lets the system choose a free one, which is read back and released; 0 means
// failure. The server opens no TCP port, so here the number only becomes part of its socket's file
// name.
int FreePort() {
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(sock);
    return port;
}

std::string Tail(const std::string& file) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

// PostgreSQL refuses to run as root, so under root its programs are run as the "postgres" user.
// Any other user runs them as itself.
RunAs Owner() {
    RunAs as;
    if (::geteuid() != 0) return as;
    as.drop = true;
    if (passwd* user = ::getpwnam("postgres")) {
        as.uid = user->pw_uid;
        as.gid = user->pw_gid;
    } else {
        as.uid = 0;  // marks "no user to run as"
    }
    return as;
}

}  // namespace

PgServer& PgServer::Shared() {
    // Started at the first call, and stopped by the destructor when the process exits.
    static PgServer server;
    return server;
}

PgServer::PgServer() { Start(); }

void PgServer::Start() {
    bin_ = FindBin();
    if (bin_.empty()) {
        why_ = "PostgreSQL is not installed (no initdb and pg_ctl on PATH or in /usr/lib/postgresql/*/bin)";
        return;
    }
    const RunAs as = Owner();
    if (as.drop && as.uid == 0) {
        why_ = "running as root and there is no \"postgres\" user to run the server as";
        return;
    }
    std::random_device random;
    dir_ = (fs::temp_directory_path() / ("bubble-pg-" + std::to_string(::getpid()) + "-" + std::to_string(random() % 100000)))
               .string();
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::create_directories(fs::path(dir_) / "data", ec);
    if (ec) {
        why_ = "cannot make " + dir_ + ": " + ec.message();
        return;
    }
    // Both folders go to the user the server runs as: initdb needs to own the data folder, and the
    // socket is created in the outer one.
    for (const fs::path& p : {fs::path(dir_), fs::path(dir_) / "data"}) {
        ::chmod(p.c_str(), 0700);
        if (as.drop && ::chown(p.c_str(), as.uid, as.gid) != 0) {
            why_ = "cannot give " + p.string() + " to the postgres user";
            return;
        }
    }
    const std::string log = dir_ + "/setup.log";
    const std::string data = dir_ + "/data";
    if (Run({bin_ + "/initdb", "-D", data, "-U", "bubble", "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync"}, as,
            log) != 0) {
        why_ = "initdb failed: " + Tail(log);
        return;
    }
    port_ = FreePort();
    {
        // Appended to the file initdb wrote, where the last value given for a setting wins. The
        // empty listen_addresses turns TCP off, leaving the socket in dir_ as the only way in.
        std::ofstream conf(data + "/postgresql.conf", std::ios::app);
        conf << "\nlisten_addresses = ''\nport = " << port_ << "\nunix_socket_directories = '" << dir_
             << "'\nmax_connections = 200\nshared_buffers = 16MB\n";
    }
    // -w waits until the server takes connections, for 60 seconds at most, so it can be used as
    // soon as this returns.
    if (Run({bin_ + "/pg_ctl", "-D", data, "-l", dir_ + "/server.log", "-w", "-t", "60", "start"}, as, log) != 0) {
        why_ = "the server did not start: " + Tail(dir_ + "/server.log") + Tail(log);
        return;
    }
    available_ = true;
}

PgServer::~PgServer() {
    // The immediate mode skips the orderly shutdown, which is enough for data that is deleted
    // next. If the server never came up, only the folder is removed.
    if (!dir_.empty() && available_)
        Run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"}, Owner(), dir_ + "/setup.log");
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::string PgServer::Connection(const std::string& database) const {
    // A host that begins with a slash is read by libpq as the folder of a Unix socket.
    return "host=" + dir_ + " port=" + std::to_string(port_) + " user=bubble dbname=" + database;
}

std::string PgServer::Url(const std::string& database) const {
    std::string host;
    // In a URL the slashes of the folder would end the host part, so /tmp/x is written as
    // %2Ftmp%2Fx.
    for (char c : dir_) host += c == '/' ? std::string("%2F") : std::string(1, c);
    return "postgresql://bubble@" + host + ":" + std::to_string(port_) + "/" + database;
}

bool PgServer::Exec(const std::string& connection, const std::string& sql) {
    PGconn* conn = PQconnectdb(connection.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* result = PQexec(conn, sql.c_str());
        ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
    }
    // The message belongs to the connection, so it is copied before PQfinish. PQfinish is needed
    // after a failed connect as well.
    if (!ok) why_ = PQerrorMessage(conn);
    PQfinish(conn);
    return ok;
}

std::string PgServer::NewDatabase() {
    if (!available_) return {};
    // The counter also moves on when the creation fails, so no name is tried twice.
    std::string name = "test_" + std::to_string(++databases_);
    // A database can only be created from within another one, and initdb always makes "postgres".
    // On failure the empty name is the signal, and Exec has set why_.
    if (!Exec(Connection("postgres"), "CREATE DATABASE " + name)) return {};
    return name;
}

}  // namespace cloud_test
