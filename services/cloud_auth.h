#pragma once
// The cloud authentication instance: who is signed in on this device.
//
// The session is kept in "<data folder>/cloud_session.json", readable by the user only
// (mode 0600), so a sign-in survives a restart; sign-out deletes the file. The token is
// never logged. Main thread only.

#include <filesystem>
#include <optional>

#include "services/cloud_client.h"

class CloudAuth {
public:
    static constexpr const char* kSessionFileName = "cloud_session.json";

    static CloudAuth& DefaultInstance();

    // The signed-in user; read from the data folder the first time it is asked for.
    const std::optional<CloudSession>& CurrentUser();
    // Keeps the session and writes it to the file (logged when the write fails).
    void SignIn(CloudSession session);
    // Ends the session at the service (not awaited) and forgets it here.
    void SignOut();
    // Forgets what is in memory; the next CurrentUser reads the file again (a restart, tests).
    void Reload();

    static std::filesystem::path SessionFile();
    // Atomic write of a file only the user may read or write.
    static bool WritePrivateFile(const std::filesystem::path& path, std::string_view content);

private:
    void Load();
    bool loaded_ = false;
    std::optional<CloudSession> user_;
};
