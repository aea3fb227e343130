#pragma once
// A private PostgreSQL server for the tests of one process: initdb and pg_ctl into a folder
// of its own, listening on a unix socket in that folder only (no TCP), stopped and removed
// when the process ends. Run as root, the server runs as the "postgres" user (initdb
// refuses root). Each test takes a fresh database of its own.
//
// When PostgreSQL is not installed or does not start, Available() is false and Why() says
// why, for the tests to skip with.

#include <string>

namespace cloud_test {

class PgServer {
public:
    // The one server of this process, started on first use.
    static PgServer& Shared();
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    bool Available() const { return available_; }
    const std::string& Why() const { return why_; }
    // The name of a fresh, empty database; empty when that fails (Why() then says why).
    std::string NewDatabase();
    // libpq's key=value text for a database, and the same as a "postgresql://" address.
    std::string Connection(const std::string& database) const;
    std::string Url(const std::string& database) const;
    // Runs SQL without values on a database (test set-up); false with Why() on failure.
    bool Exec(const std::string& connection, const std::string& sql);

private:
    PgServer();
    void Start();

    bool available_ = false;
    std::string why_;
    std::string bin_, dir_;
    int port_ = 0;
    int databases_ = 0;
};

}  // namespace cloud_test
