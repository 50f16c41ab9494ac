/*
 * Runs a dev game server as a child process and drives it over HTTP. The constructor calls
 * start(), which forks node, keeps one pipe to its stdin and one from its stdout, and reads the
 * chosen port from the first output line. Fault methods build a small JSON object and hand it to
 * control(), which POSTs it to "__control"; state() reads the same address with a GET. login()
 * chains the helpers: state() yields the salt, the salt goes into the signature, and the signature
 * into the posted body. Requests need ok(), so a failed start or a stop() turns them into failures
 * or empty strings.
 */
#include "tests/support/DevServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/io/Codec.h"

#ifndef BV_SERVER_DIR
#define BV_SERVER_DIR "server"
#endif

namespace {

std::string serverDir() {
    // A variable that is set but empty counts as unset, so the compiled-in directory is used.
    if (const char* dir = std::getenv("BV_SERVER_DIR"); dir && *dir) return dir;
    return BV_SERVER_DIR;
}

// libcurl may deliver a body in several pieces, so each is appended. Returning a number other than
// size * n would make the transfer fail.
size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// Blocking request; returns the HTTP status, -1 without a response.
long request(const std::string& url, const std::string* body, std::string& reply, long timeoutMs) {
    CURL* curl = curl_easy_init();
    if (!curl) return -1;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Keeps libcurl from using signals for its timeouts, which matters in a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    if (body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps only this pointer, so the body must outlive curl_easy_perform. The
        // explicit size below lets a body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }
    // Stays -1 when the transfer fails, for instance on a timeout; reply may then already hold
    // part of a body.
    long status = -1;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return status;
}

// Value of a top-level string field in a flat JSON reply (enough for "session" and "salt").
std::string stringField(const std::string& json, const std::string& key) {
    // Matches only when no space stands between the colon and the opening quote, and takes the
    // first match anywhere in the text.
    const std::string needle = "\"" + key + "\":\"";
    size_t at = json.find(needle);
    if (at == std::string::npos) return "";
    at += needle.size();
    std::string out;
    for (; at < json.size() && json[at] != '"'; ++at) {
        // Steps over the backslash and takes the next character as it is, so an escaped quote does
        // not end the value: a\"b gives a"b.
        if (json[at] == '\\' && at + 1 < json.size()) ++at;
        out += json[at];
    }
    return out;
}

std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        // Control characters are dropped rather than escaped. The cast keeps UTF-8 bytes of 0x80
        // and above, which would compare as negative where char is signed.
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

// The leading comma means the caller must already have written a member: 7 gives ,"id":7 while -1
// gives nothing. Id 0 is sent.
std::string idPart(int id) { return id < 0 ? "" : ",\"id\":" + std::to_string(id); }

}  // namespace

DevServer::DevServer() : DevServer(Options{}) {}

// The result of start() is not returned or thrown here; callers learn of a failure through ok()
// and error().
DevServer::DevServer(Options options) : options_(std::move(options)) { start(); }

DevServer::~DevServer() { stop(); }

std::string DevServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::string DevServer::socketUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

bool DevServer::start() {
    error_.clear();
    port_ = 0;
    int in[2], out[2];
    // Close-on-exec keeps the parent's pipe ends out of the child. If the child inherited the
    // write end of its own stdin, it would never see end of file there.
    if (pipe2(in, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return false;
    }
    const std::string script = serverDir() + "/src/main.js";
    std::vector<std::string> args = {"node", script, "--port", "0", "--host", "127.0.0.1",
                                      "--db", options_.db, "--test", "--exit-with-stdin"};
    args.insert(args.end(), options_.extraArgs.begin(), options_.extraArgs.end());
    std::vector<char*> argv;
    // These pointers refer into args, so args must not change from here until the exec.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The environment is built before fork: the child of a threaded process may only exec.
    std::vector<std::string> envs;
    for (char** e = environ; e && *e; ++e) {
        std::string kv = *e;
        bool overridden = false;
        // Including the "=" compares whole names: an override for PORT tests the five characters
        // "PORT=" and leaves PORTAL=1 alone.
        for (auto& [k, v] : options_.env) overridden = overridden || kv.compare(0, k.size() + 1, k + "=") == 0;
        if (!overridden) envs.push_back(kv);
    }
    for (auto& [k, v] : options_.env) envs.push_back(k + "=" + v);
    std::vector<char*> envp;
    // Pointers are taken only after the last push_back, since growing envs would move the strings.
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        return false;
    }
    if (pid == 0) {
        // Child: stdin is the fixture's pipe (end of file when the test process dies), stdout
        // carries the "listening" line; stderr stays the test's.
        dup2(in[0], STDIN_FILENO);
        // Descriptors made by dup2 do not carry the close-on-exec flag, so stdin and stdout
        // survive the exec while the original pipe ends close.
        dup2(out[1], STDOUT_FILENO);
        execvpe("node", argv.data(), envp.data());
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process; the parent then reads end of file.
        _exit(127);
    }
    close(in[0]);
    // While the parent held this write end, read() could not report end of file after the child's
    // death.
    close(out[1]);
    pid_ = pid;
    stdinFd_ = in[1];
    stdoutFd_ = out[0];

    // Wait for "listening <port>".
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.startTimeoutMs);
    while (line.find('\n') == std::string::npos) {
        // Recomputed on each pass, so signals and partial lines use up the same time budget
        // instead of renewing it.
        long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            error_ = "dev server did not start in time";
            break;
        }
        pollfd p{stdoutFd_, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        // A poll timeout or error goes back to the deadline check, which ends the loop.
        if (r <= 0) continue;
        char buf[256];
        ssize_t n = read(stdoutFd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = "dev server exited before listening (is node installed and npm ci run in server/?)";
            break;
        }
        line.append(buf, static_cast<size_t>(n));
    }
    if (error_.empty()) {
        const std::string prefix = "listening ";
        size_t at = line.find(prefix);
        // "listening 40123" gives 40123; text without a number gives 0 and falls into the error
        // below.
        if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + prefix.size());
        if (port_ <= 0) error_ = "unexpected first line from the dev server: " + line;
    }
    if (!error_.empty()) {
        std::string why = error_;
        // Reaps the child and closes both pipes, so a failed start leaves pid_ at -1 and ok()
        // false.
        stop();
        error_ = why;
        return false;
    }
    return true;
}

// Can be called repeatedly: the fields are reset at the end, so a second call, or the destructor
// after it, finds nothing to do.
void DevServer::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        bool gone = false;
        // 300 polls with 10 ms sleeps give the server about 3 seconds to end. ECHILD means there
        // is no such child left to wait for, so that counts as gone too.
        for (int i = 0; i < 300 && !gone; ++i) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_ || (r < 0 && errno == ECHILD)) gone = true;
            else usleep(10000);
        }
        if (!gone) {
            kill(pid_, SIGKILL);
            // Blocks until the killed child is reaped, so no zombie remains.
            waitpid(pid_, nullptr, 0);
        }
    }
    if (stdinFd_ >= 0) close(stdinFd_);
    if (stdoutFd_ >= 0) close(stdoutFd_);
    stdinFd_ = stdoutFd_ = -1;
    pid_ = -1;
    port_ = 0;
}

bool DevServer::restart() {
    stop();
    return start();
}

// When the server is not running, *reply is left untouched; otherwise it receives the body
// whatever the status, so a refusal can be inspected.
bool DevServer::control(const std::string& json, std::string* reply) {
    if (!ok()) return false;
    std::string body;
    long status = request(baseUrl() + "__control", &json, body, 5000);
    if (reply) *reply = body;
    return status == 200;
}

bool DevServer::delayAll(int ms) { return control("{\"action\":\"delayAll\",\"ms\":" + std::to_string(ms) + "}"); }

bool DevServer::delayNext(int ms, int id) {
    return control("{\"action\":\"delay\",\"ms\":" + std::to_string(ms) + idPart(id) + "}");
}

bool DevServer::dropNext(int id, int count) {
    return control("{\"action\":\"drop\",\"count\":" + std::to_string(count) + idPart(id) + "}");
}

bool DevServer::failHttp(int status, int id) {
    return control("{\"action\":\"http\",\"status\":" + std::to_string(status) + idPart(id) + "}");
}

bool DevServer::cutHttp(int id) { return control("{\"action\":\"close\",\"transport\":\"http\"" + idPart(id) + "}"); }

bool DevServer::closeSocketNext(int id) {
    return control("{\"action\":\"close\",\"transport\":\"socket\"" + idPart(id) + "}");
}

bool DevServer::nonJsonNext(int id) { return control("{\"action\":\"nonjson\"" + idPart(id) + "}"); }

bool DevServer::unknownIdNext(int replyId, int id) {
    return control("{\"action\":\"unknownId\",\"replyId\":" + std::to_string(replyId) + idPart(id) + "}");
}

bool DevServer::injectEc(int ec, int id) {
    return control("{\"action\":\"ec\",\"ec\":" + std::to_string(ec) + idPart(id) + "}");
}

// resultJson is pasted in unquoted, so it must itself be valid JSON: a string result needs its own
// quotes.
bool DevServer::replyNext(const std::string& resultJson, int id) {
    return control("{\"action\":\"result\",\"result\":" + resultJson + idPart(id) + "}");
}

bool DevServer::unauthorizedNext() { return control("{\"action\":\"unauthorized\"}"); }

bool DevServer::push(int id, const std::string& resultJson, int uid) {
    std::string body = "{\"action\":\"push\",\"id\":" + std::to_string(id) + ",\"result\":" + resultJson;
    // A negative uid leaves the member out; uid 0 is sent.
    if (uid >= 0) body += ",\"uid\":" + std::to_string(uid);
    return control(body + "}");
}

bool DevServer::disconnectAll() { return control("{\"action\":\"disconnectAll\"}"); }

bool DevServer::setClockOffset(long long ms) {
    return control("{\"action\":\"clock\",\"offsetMs\":" + std::to_string(ms) + "}");
}

bool DevServer::resetFaults() { return control("{\"action\":\"reset\"}"); }

bool DevServer::clearRequests() { return control("{\"action\":\"clearRequests\"}"); }

// The null body makes this a GET. The result is empty when the server is not running.
std::string DevServer::state() {
    std::string body;
    if (ok()) request(baseUrl() + "__control", nullptr, body, 5000);
    return body;
}

std::string DevServer::salt() {
    // Only a non-empty salt is kept, so a failed fetch is tried again on the next call.
    if (salt_.empty()) salt_ = stringField(state(), "salt");
    return salt_;
}

std::string DevServer::signature(const std::string& deviceId, int platform) {
    // Hashes the three parts joined by "$": device "dev1" on platform 2 hashes dev1$2$ followed by
    // the salt.
    return engine::md5Hex(deviceId + "$" + std::to_string(platform) + "$" + salt());
}

std::string DevServer::post(const std::string& name, const std::string& body, long* status) {
    std::string reply;
    long s = ok() ? request(baseUrl() + name, &body, reply, 10000) : -1;
    if (status) *status = s;
    return reply;
}

std::string DevServer::login(const std::string& deviceId, int platform) {
    // The signature covers the raw deviceId, while the body carries its quoted form.
    std::string body = "{\"deviceId\":" + quote(deviceId) + ",\"session\":\"\",\"platform\":" +
                       std::to_string(platform) + ",\"deviceToken\":\"\",\"version\":\"20171214\",\"signature\":" +
                       quote(signature(deviceId, platform)) + ",\"config\":0}";
    return stringField(post("player/login", body), "session");
}
