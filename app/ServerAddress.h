#pragma once
#include <string>

// Where the game server is, first of: the command line's `--server URL`, the environment's
// BRENNVALE_SERVER, the "serverUrl" setting, the configuration's own two addresses (texts 2
// and 3). A chosen address is one http(s) base such as "http://127.0.0.1:8400"; the HTTP API
// lives under it and the realtime socket at it.
struct ServerAddress {
    std::string api;     // ends with "/"
    std::string socket;  // no trailing "/"
    std::string source;  // "command line", "BRENNVALE_SERVER", "setting serverUrl" or "configuration"
    std::string warning;  // a chosen address that was refused, and why; empty otherwise

    static constexpr const char* kEnvironment = "BRENNVALE_SERVER";
    static constexpr const char* kSetting = "serverUrl";

    // The command line's choice for this run ("" for none).
    static void setOption(const std::string& url);
    static ServerAddress resolve(const std::string& configApi, const std::string& configSocket);
};
