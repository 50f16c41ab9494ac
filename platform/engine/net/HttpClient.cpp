// The asynchronous HTTP client on libcurl, with its callbacks on the main thread.
#include "platform/engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>

#include "platform/engine/base/Director.h"

namespace engine {

namespace {
std::mutex g_instanceMutex;
HttpClient* g_instance = nullptr;
// Bumped on every destroy, so main-thread deliveries queued by a dead client are dropped.
std::atomic<uint64_t> g_generation{1};
std::atomic<uint64_t> g_nextSerial{1};
}  // namespace

// Serials start at 1 and are not reused, unlike addresses, which a later request may get again.
HttpRequest::HttpRequest() : serial_(g_nextSerial.fetch_add(1)) {}

HttpResponse::HttpResponse(HttpRequest* request) : request_(request) {
    if (request_) request_->retain();
}

HttpResponse::~HttpResponse() {
    if (request_) request_->release();
}

// What one running transfer needs. Curl keeps raw pointers to the error buffer, the header list
// and this struct, so it must stay in place until the easy handle is cleaned up.
struct HttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest* request = nullptr;  // retained
    HttpResponse* response = nullptr;
    size_t maxBody = 0;
    char error[CURL_ERROR_SIZE] = {0};
};

HttpClient* HttpClient::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) {
        g_instance = new HttpClient();
        // The worker must be gone before the engine's singletons are torn down at exit.
        static bool registered = (std::atexit([] { HttpClient::destroyInstance(); }), true);
        (void)registered;
    }
    return g_instance;
}

// The pointer is detached under the lock but the client is deleted outside it, because the
// destructor waits for the worker and would block getInstance meanwhile.
void HttpClient::destroyInstance() {
    HttpClient* c;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        c = g_instance;
        g_instance = nullptr;
        g_generation.fetch_add(1);
    }
    delete c;
}

// The thread starts last, since run() uses multi_ at once and finish() reads generation_.
HttpClient::HttpClient() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    generation_ = g_generation.load();
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    // Ends the worker's poll early; otherwise the join could wait for up to a second.
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (worker_.joinable()) worker_.join();
    // The worker is gone, so the list needs no lock. Easy handles leave the multi handle before
    // they are cleaned up, and the multi handle goes last.
    for (Transfer* t : active_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        curl_easy_cleanup(t->easy);
        curl_slist_free_all(t->headers);
        t->response->release();
        t->request->release();
        delete t;
    }
    // Requests the worker never took still hold the reference from send or cancel, since run()
    // checks quit_ before it swaps the lists.
    for (HttpRequest* r : incoming_) r->release();
    for (HttpRequest* r : cancels_) r->release();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::setCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    caFile_ = path;
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    request->retain();
    // Clearing the flag lets a request that was cancelled once be sent again.
    request->cancelled_.store(false);
    // Counted before queueing: the worker could otherwise drop the request first and take the
    // unsigned counter below zero.
    pending_.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_.push_back(request);
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::cancel(HttpRequest* request) {
    // The exchange lets only the first call through, so repeated calls queue one cancellation. The
    // flag also stops a response already waiting on the main thread from reaching the callback.
    if (!request || request->cancelled_.exchange(true)) return;
    request->retain();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancels_.push_back(request);
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

// Curl calls this on the worker for every piece of the body. The cap is checked here too because a
// server need not announce a length. With a cap of 10 and 8 bytes held, a piece of 4 is refused
// whole, while one of 2 fits.
size_t HttpClient::writeBody(char* ptr, size_t size, size_t nmemb, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * nmemb;
    std::vector<char>& data = t->response->data_;
    if (data.size() + n > t->maxBody) {
        t->response->overflow_ = true;
        return 0;  // aborts the transfer
    }
    data.insert(data.end(), ptr, ptr + n);
    return n;
}

size_t HttpClient::writeHeader(char* ptr, size_t size, size_t nmemb, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * nmemb;
    std::string line(ptr, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // The blank line that ends the headers is not stored but must be reported as consumed, because
    // any other count aborts the transfer.
    if (line.empty()) return n;
    if (t->response->headers_.size() >= 256) return 0;  // a header flood is not a response
    t->response->headers_.push_back(std::move(line));
    return n;
}

void HttpClient::run() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    for (;;) {
        std::vector<HttpRequest*> incoming, cancels;
        std::string caFile;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (quit_) return;
            incoming.swap(incoming_);
            cancels.swap(cancels_);
            caFile = caFile_;
        }
        // Cancellations go before new requests. One sent and cancelled within the same pass is not
        // active yet: this loop only drops the reference from cancel, and the loop below sees the
        // flag and drops the one from send.
        for (HttpRequest* c : cancels) {
            auto it = std::find_if(active_.begin(), active_.end(), [c](Transfer* t) { return t->request == c; });
            if (it != active_.end()) {
                Transfer* t = *it;
                active_.erase(it);
                curl_multi_remove_handle(multi, t->easy);
                curl_easy_cleanup(t->easy);
                curl_slist_free_all(t->headers);
                t->response->release();
                t->request->release();
                delete t;
                pending_.fetch_sub(1);
            }
            c->release();
        }
        for (HttpRequest* r : incoming) {
            if (r->isCancelled()) {
                r->release();
                pending_.fetch_sub(1);
                continue;
            }
            auto* t = new Transfer();
            t->request = r;
            t->response = new HttpResponse(r);
            // Copied once, so a later change of the limit does not affect a running transfer.
            t->maxBody = maxBodySize_.load();
            t->easy = curl_easy_init();
            CURL* e = t->easy;
            curl_easy_setopt(e, CURLOPT_URL, r->url_.c_str());
            // Other schemes that curl may support, such as file, are refused.
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            // Keeps curl from using signals for time-outs, which does not work well with several
            // threads.
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            // A reused connection that dies makes the transport resend the request on its own;
            // a fresh connection each time means a request goes out exactly as often as asked.
            curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
            curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs_.load());
            // Zero does not mean at once: curl then sets no limit on the whole transfer, and uses
            // its own default for the connect time-out.
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, readTimeoutMs_.load());
            if (r->followRedirects_) {
                curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
                // The first address may be plain http, but every hop after it must be https. A
                // sixth redirect fails the transfer.
                curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
                curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
            }
            // A body larger than the cap cannot be announced and then accepted.
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxBody));
            for (const std::string& h : r->headers_) t->headers = curl_slist_append(t->headers, h.c_str());
            // A header with no value removes the one curl would add itself. Larger POST bodies
            // would otherwise wait for the server's go-ahead first.
            t->headers = curl_slist_append(t->headers, "Expect:");
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
            if (r->type_ == HttpRequest::Type::POST) {
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->data_.size()));
                // Curl does not copy the body, so the request's data must stay unchanged until the
                // transfer ends. The empty string stands in for a null pointer, which would make
                // curl ask a read callback for the body.
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, r->data_.empty() ? "" : r->data_.data());
            } else {
                curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
            }
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
            curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, writeHeader);
            curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
            // Lets the completion loop below get from an easy handle back to its transfer.
            curl_easy_setopt(e, CURLOPT_PRIVATE, t);
            active_.push_back(t);
            curl_multi_add_handle(multi, e);
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            // The result is passed by value because finish() removes the handle, after which msg
            // is no longer valid.
            if (t) finish(t, msg->data.result);
        }
        // Sleeps until there is socket activity, a wake-up or one second has passed. A wake-up
        // sent before the poll begins is not lost: it makes the poll return at once.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
}

// Runs on the worker: records the outcome, frees the curl side and passes the response on to the
// main thread.
void HttpClient::finish(Transfer* t, int curlCode) {
    CURLM* multi = static_cast<CURLM*>(multi_);
    active_.erase(std::remove(active_.begin(), active_.end(), t), active_.end());
    HttpResponse* resp = t->response;
    long code = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    // Curl reports 0 when no status line arrived. A transfer cut off in mid-body keeps its status,
    // so 200 can come with succeed_ false.
    resp->responseCode_ = code > 0 ? code : -1;
    // The server's status plays no part here: a complete 404 is a success too.
    if (curlCode == CURLE_OK) {
        resp->succeed_ = true;
    } else {
        resp->succeed_ = false;
        if (resp->overflow_ || curlCode == CURLE_FILESIZE_EXCEEDED)
            resp->error_ = "response body too large";
        else
            resp->error_ = t->error[0] ? t->error : curl_easy_strerror(static_cast<CURLcode>(curlCode));
    }
    curl_multi_remove_handle(multi, t->easy);
    curl_easy_cleanup(t->easy);
    curl_slist_free_all(t->headers);
    delete t;  // the client's reference from send moves to the delivery below

    HttpClient* self = this;
    // The client may be gone when the lambda runs, so self is only compared until alive is known.
    // The generation is needed too, as a new client could be created at the same address.
    uint64_t gen = generation_;
    Director::getInstance()->getScheduler()->performFunctionInMainThread([self, gen, resp] {
        bool alive;
        {
            // Held for the check alone, so that the callback can call getInstance without a
            // deadlock.
            std::lock_guard<std::mutex> lock(g_instanceMutex);
            alive = g_instance == self && g_generation.load() == gen;
        }
        if (alive) {
            HttpRequest* req = resp->getHttpRequest();
            if (!req->isCancelled() && req->getResponseCallback()) req->getResponseCallback()(self, resp);
            // Comes after the callback, so pendingCount() still includes this request while the
            // callback runs.
            self->pending_.fetch_sub(1);
        }
        // The client's reference from send ends here, whether delivered or dropped.
        resp->getHttpRequest()->release();
        // Goes last because the line above reads the request through resp. When the response is
        // destroyed, it gives up its own reference to the request.
        resp->release();
    });
}

}  // namespace engine
