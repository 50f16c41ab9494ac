#pragma once
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Starts the dev game server (node from PATH, script under BV_SERVER_DIR) on a free loopback
// port with a fresh database and test controls on, and stops it when destroyed. Control calls
// block until the server has applied them.
//
//   DevServer server;                      // fresh in-memory database
//   ASSERT_TRUE(server.ok()) << server.error();
//   server.failHttp(500);                  // the next HTTP request gets status 500
//   client.setJsonUrl(server.baseUrl());   // "http://127.0.0.1:<port>/"
class DevServer {
public:
    struct Options {
        std::string db = ":memory:";       // a file path keeps progress across restart()
        std::vector<std::string> extraArgs;  // more command-line options for the server
        std::vector<std::pair<std::string, std::string>> env;  // e.g. {"BV_SIGNATURE_SALT", "x"}
        int startTimeoutMs = 15000;
    };

    DevServer();
    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    bool ok() const { return pid_ > 0 && port_ > 0; }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    std::string baseUrl() const;    // HTTP API base, with the trailing "/"
    std::string socketUrl() const;  // realtime socket address "http://127.0.0.1:<port>"

    // Stops the server (SIGTERM, then SIGKILL after 3 s) and starts it again on a new port with
    // the same options; with a file database the progress survives.
    bool restart();
    void stop();

    // ---- control calls (false when the server refused or cannot be reached) ----
    // One-shot faults apply to the next reply matching `id` (any request when id < 0).
    bool delayAll(int ms);                          // every later reply waits ms
    bool delayNext(int ms, int id = -1);
    bool dropNext(int id = -1, int count = 1);      // never answered
    bool failHttp(int status = 500, int id = -1);   // HTTP reply with that status
    bool cutHttp(int id = -1);                      // HTTP connection closed, no response
    bool closeSocketNext(int id = -1);              // the socket is closed instead of the reply
    bool nonJsonNext(int id = -1);                  // a reply that is not JSON
    bool unknownIdNext(int replyId = 424242, int id = -1);  // an extra reply for replyId first
    bool injectEc(int ec, int id = -1);             // {"ec": ec} instead of the real reply
    bool replyNext(const std::string& resultJson, int id = -1);  // socket: this "result" instead
    bool unauthorizedNext();                        // the next "authentication" is refused
    bool push(int id, const std::string& resultJson, int uid = -1);  // unsolicited "api"
    bool disconnectAll();
    bool setClockOffset(long long ms);              // the server's game clock runs ahead
    bool resetFaults();                             // faults, delay and clock back to normal
    bool clearRequests();
    // JSON {"requests": [{"transport", "id", "params"}...], ...}; secrets are hidden.
    std::string state();
    // Raw control call with a JSON body.
    bool control(const std::string& json, std::string* reply = nullptr);

    // ---- helpers for tests ----
    std::string salt();  // the server's signature salt
    std::string signature(const std::string& deviceId, int platform);
    // Blocking HTTP POST of `body` to baseUrl() + name; returns the body, status in *status
    // (-1 when there was no response).
    std::string post(const std::string& name, const std::string& body, long* status = nullptr);
    // Logs deviceId in over HTTP and returns the session ("" on failure).
    std::string login(const std::string& deviceId, int platform = 2);

private:
    bool start();

    Options options_;
    pid_t pid_ = -1;
    int port_ = 0;
    int stdinFd_ = -1;
    int stdoutFd_ = -1;
    std::string error_;
    std::string salt_;
};
