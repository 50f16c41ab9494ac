#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/base/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

// One HTTP request. Reference counted: the client keeps it alive until its callback has run.
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST };
    using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

    HttpRequest();

    void setRequestType(Type t) { type_ = t; }
    Type getRequestType() const { return type_; }
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    // Whole header lines, "Name: value".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }
    void setRequestData(const char* data, size_t size) { data_.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return data_; }
    // Runs on the main thread once the transfer has ended (never after cancel).
    void setResponseCallback(Callback cb) { callback_ = std::move(cb); }
    const Callback& getResponseCallback() const { return callback_; }
    // Redirects are not followed unless asked, and then only to https addresses.
    void setFollowRedirects(bool follow) { followRedirects_ = follow; }
    bool getFollowRedirects() const { return followRedirects_; }
    // Free slot for the owner (never touched by the client).
    void setUserData(void* p) { userData_ = p; }
    void* getUserData() const { return userData_; }

    bool isCancelled() const { return cancelled_.load(); }
    // Unique per request in this process: lets owners match replies without relying on addresses.
    uint64_t getSerial() const { return serial_; }

private:
    friend class HttpClient;
    Type type_ = Type::GET;
    std::string url_;
    std::string tag_;
    std::vector<std::string> headers_;
    std::vector<char> data_;
    Callback callback_;
    bool followRedirects_ = false;
    void* userData_ = nullptr;
    std::atomic<bool> cancelled_{false};
    uint64_t serial_ = 0;
};

// The outcome of one request.
class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return request_; }
    // True when a complete HTTP response arrived (any status).
    bool isSucceed() const { return succeed_; }
    // The HTTP status, -1 when no response arrived at all.
    long getResponseCode() const { return responseCode_; }
    const std::vector<char>* getResponseData() const { return &data_; }
    std::string getResponseDataString() const { return std::string(data_.begin(), data_.end()); }
    // Raw response header lines, status line included.
    const std::vector<std::string>& getResponseHeaders() const { return headers_; }
    // Why the transfer failed ("" on success).
    const std::string& getErrorBuffer() const { return error_; }
    // For other transports and for tests that play the network.
    void setResult(bool succeed, long code, const std::string& body) {
        succeed_ = succeed;
        responseCode_ = code;
        data_.assign(body.begin(), body.end());
    }

private:
    friend class HttpClient;
    HttpRequest* request_;
    bool succeed_ = false;
    long responseCode_ = -1;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    std::string error_;
    bool overflow_ = false;
};

// Asynchronous HTTP(S) on one worker thread. Callbacks run on the main thread through the
// scheduler's main-thread queue. Peer and host-name verification are always on.
class HttpClient {
public:
    static HttpClient* getInstance();
    // Stops the worker; transfers still running are dropped without callbacks.
    static void destroyInstance();

    // Process-wide, in seconds; apply to requests sent afterwards. The read time-out bounds
    // the whole transfer.
    void setTimeoutForConnect(int seconds) { connectTimeoutMs_ = seconds * 1000L; }
    int getTimeoutForConnect() const { return int(connectTimeoutMs_ / 1000); }
    void setTimeoutForRead(int seconds) { readTimeoutMs_ = seconds * 1000L; }
    int getTimeoutForRead() const { return int(readTimeoutMs_ / 1000); }
    // Millisecond forms, for tests that cannot wait whole seconds.
    void setTimeoutForConnectMs(long ms) { connectTimeoutMs_ = ms; }
    void setTimeoutForReadMs(long ms) { readTimeoutMs_ = ms; }
    // A body larger than this fails the transfer (default 16 MiB).
    void setMaxBodySize(size_t bytes) { maxBodySize_ = bytes; }
    size_t getMaxBodySize() const { return maxBodySize_; }
    // Extra trust anchors (a PEM file), for test servers with their own certificate.
    void setCaFile(const std::string& path);

    // Queues the request; the client retains it until the callback has run.
    void send(HttpRequest* request);
    // Drops the request: its transfer is stopped and its callback never runs.
    void cancel(HttpRequest* request);
    // Requests handed to send and not yet delivered or cancelled.
    size_t pendingCount() const { return pending_.load(); }

private:
    HttpClient();
    ~HttpClient();
    void run();
    struct Transfer;
    void finish(Transfer* t, int curlCode);
    static size_t writeBody(char* ptr, size_t size, size_t nmemb, void* user);
    static size_t writeHeader(char* ptr, size_t size, size_t nmemb, void* user);

    std::atomic<long> connectTimeoutMs_{30000};
    std::atomic<long> readTimeoutMs_{30000};
    std::atomic<size_t> maxBodySize_{16u << 20};
    std::atomic<size_t> pending_{0};

    std::mutex mutex_;
    std::vector<HttpRequest*> incoming_;  // retained
    std::vector<HttpRequest*> cancels_;   // retained
    std::string caFile_;
    bool quit_ = false;
    void* multi_ = nullptr;
    std::vector<Transfer*> active_;
    std::thread worker_;
    uint64_t generation_ = 0;
};

}  // namespace engine
