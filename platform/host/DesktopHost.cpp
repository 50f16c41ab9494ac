// The desktop stand-in for the phone app.
#include "platform/host/DesktopHost.h"

#include <algorithm>
#include <random>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"

namespace host {

namespace {
// Plays the phone app's part on a desktop: requests arriving through fromCpp are either recorded
// for later inspection or answered after a delay, and small identity values are made up and kept
// in the settings store. Answers are queued by post and run by loop on a thread the object owns,
// which hands them to NativeUtil::fromNative. One non-recursive mutex guards the queue, the
// settable state and the records, so methods copy what they need under the lock and call post only
// after letting it go.
std::string randomHex(size_t bytes) {
    std::random_device rd;
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        unsigned v = rd() & 0xffu;
        out += digits[v >> 4];
        out += digits[v & 15];
    }
    return out;
}

bool parseObject(const std::string& text, rapidjson::Document& doc) {
    doc.Parse(text.c_str(), text.size());
    // Valid JSON that is not an object, such as an array or a bare number, is refused too, because
    // the callers look up members by name right away.
    return !doc.HasParseError() && doc.IsObject();
}

// Reads a member leniently: the integer 42 gives "42", while 1.5 goes through the double branch
// and gives "1.500000". A missing member, a bool, null, array or object gives an empty string.
std::string textOf(const rapidjson::Value& obj, const char* key) {
    if (!obj.HasMember(key)) return "";
    const rapidjson::Value& v = obj[key];
    if (v.IsString()) return v.GetString();
    if (v.IsInt64()) return std::to_string(v.GetInt64());
    if (v.IsNumber()) return std::to_string(v.GetDouble());
    return "";
}

// Accepts a number or a numeric string, so 2.5 and "2.5" give the same result. Anything else,
// including text atof cannot read, counts as 0.
double numberOf(const rapidjson::Value& obj, const char* key) {
    if (!obj.HasMember(key)) return 0;
    const rapidjson::Value& v = obj[key];
    if (v.IsNumber()) return v.GetDouble();
    if (v.IsString()) return std::atof(v.GetString());
    return 0;
}
}  // namespace

// The thread may enter loop before this constructor returns. That works because the mutex,
// condition variable, queue and quit flag it uses are declared ahead of thread_ and are therefore
// already constructed.
DesktopHost::DesktopHost() : thread_(&DesktopHost::loop, this) {}

DesktopHost::~DesktopHost() {
    {
        // Setting the flag under the mutex keeps it from slipping in between loop's check of quit_
        // and its wait, where the wake-up would be missed and join would block.
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // Waits for an answer that is already running, so this destructor must not be reached from
    // inside a posted callback.
    thread_.join();
    // A different host installed in the meantime is left in place.
    if (installed_as_host_ && NativeUtil::getHost() == this) NativeUtil::setHost(nullptr);
}

void DesktopHost::install() {
    NativeUtil::setHost(this);
    installed_as_host_ = true;
}

// Queues fn for the host thread. The caller must not hold mutex_, since it is locked here. The
// steady clock keeps due times unaffected by changes to the system time.
void DesktopHost::post(std::chrono::milliseconds delay, std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        timers_.push_back(Timed{std::chrono::steady_clock::now() + delay, nextOrder_++, std::move(fn)});
    }
    // Wakes loop even if it is sleeping towards a later entry: with one answer due in 300 ms, a
    // new one with delay 0 must run first.
    wake_.notify_all();
}

// The host thread: runs each posted answer when it is due, earliest first.
void DesktopHost::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (quit_) return;
        if (timers_.empty()) {
            // The wait may also end without a notification, so control goes back to the top, where
            // quit_ and the queue are checked again.
            wake_.wait(lock);
            continue;
        }
        // The queue is unsorted, so the earliest entry is searched for each time. Entries due at
        // the same instant run in the order they were posted.
        auto next = std::min_element(timers_.begin(), timers_.end(), [](const Timed& a, const Timed& b) {
            return a.at != b.at ? a.at < b.at : a.order < b.order;
        });
        if (next->at > std::chrono::steady_clock::now()) {
            // A copy: the wait reads the time again after it woke, and a post meanwhile may have
            // moved the queue.
            const auto due = next->at;
            wake_.wait_until(lock, due);
            continue;
        }
        // The function is moved out and its entry erased while the lock is held, because a post
        // during the call could reallocate the vector.
        std::function<void()> fn = std::move(next->fn);
        timers_.erase(next);
        // The callback runs unlocked: it leads into the receiver, which may call fromCpp or a
        // setter that takes the same mutex.
        lock.unlock();
        fn();
        lock.lock();
    }
}

std::string DesktopHost::madeOnce(const char* key, size_t bytes) {
    auto* ud = engine::UserDefault::getInstance();
    // Held across both the read and the write, so two threads asking for the first time get the
    // same value. An empty stored value counts as not made yet.
    std::lock_guard<std::mutex> lock(mutex_);
    std::string v = ud->getStringForKey(key, "");
    if (v.empty()) {
        v = randomHex(bytes);
        ud->setStringForKey(key, v);
    }
    return v;
}

// The device id is 16 random bytes, hence 32 hex digits. The kDtId and kPushToken answers are
// built from that same stored id, so they stay the same as long as it does; kDtId uses its first
// 12 digits. Unknown codes give an empty string.
std::string DesktopHost::getNativeData(int code) {
    switch (code) {
    case kDeviceId:
        return madeOnce(kDeviceIdKey, 16);
    case kDtId:
        return "desktop-" + madeOnce(kDeviceIdKey, 16).substr(0, 12);
    case kConfigKey:
        return madeOnce(kConfigKeyKey, 16);
    case kPushToken:
        return "desktop-push-" + madeOnce(kDeviceIdKey, 16);
    default:
        return "";
    }
}

bool DesktopHost::isNetworkAvailable() {
    std::lock_guard<std::mutex> lock(mutex_);
    return network_;
}

bool DesktopHost::isAppInstalled(const std::string& package) {
    std::lock_guard<std::mutex> lock(mutex_);
    return installed_.count(package) != 0;
}

void DesktopHost::setNetworkAvailable(bool available) {
    std::lock_guard<std::mutex> lock(mutex_);
    network_ = available;
}

void DesktopHost::setAppInstalled(const std::string& package, bool installed) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (installed) installed_.insert(package);
    else installed_.erase(package);
}

// The delay is read when a purchase starts, so answers already queued keep their old due time.
void DesktopHost::setPurchaseDelay(std::chrono::milliseconds d) {
    std::lock_guard<std::mutex> lock(mutex_);
    purchaseDelay_ = d;
}

void DesktopHost::setVideoDelay(std::chrono::milliseconds d) {
    std::lock_guard<std::mutex> lock(mutex_);
    videoDelay_ = d;
}

void DesktopHost::setPurchasesCancelled(bool cancelled) {
    std::lock_guard<std::mutex> lock(mutex_);
    purchasesCancelled_ = cancelled;
}

// The outcome stays in force for later purchases of the product until it is set again.
void DesktopHost::setPurchaseOutcome(const std::string& product, PurchaseOutcome outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    outcomes_[product] = outcome;
}

// Runs on the caller's thread. The lock is taken inside the separate cases because startPurchase,
// logAnalytics and post lock the mutex themselves.
void DesktopHost::fromCpp(int code, const std::string& text) {
    switch (code) {
    case kVideo: {
        // Rewarded (type 2) and plain videos both play to the end on the desktop.
        std::chrono::milliseconds delay;
        bool online;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            delay = videoDelay_;
            online = network_;
        }
        // Without a network no video loads: the player is told at once and nothing is paid.
        std::string answer = online ? "{\"ec\":0,\"done\":1}" : "{\"ec\":1,\"done\":0}";
        // The network state is the one seen at request time; going offline later does not change
        // an answer already queued.
        post(online ? delay : std::chrono::milliseconds(0), [answer] { NativeUtil::fromNative(kVideo, answer); });
        break;
    }
    case kLevelScreenReady: {
        std::lock_guard<std::mutex> lock(mutex_);
        ++levelScreenReady_;
        break;
    }
    case kPurchase:
        startPurchase(text);
        break;
    case kFinishOrder: {
        std::lock_guard<std::mutex> lock(mutex_);
        finishedOrders_.push_back(text);
        break;
    }
    case kAnalytics:
        logAnalytics(text);
        break;
    case kLocalNotification: {
        rapidjson::Document doc;
        if (!parseObject(text, doc)) break;
        Notification n;
        n.content = textOf(doc, "content");
        n.delay = numberOf(doc, "delay");
        n.delta = numberOf(doc, "delta");
        // A missing id reads as 0, so notifications without one replace each other.
        n.id = int(numberOf(doc, "id"));
        std::lock_guard<std::mutex> lock(mutex_);
        // A notification with the id of an earlier one replaces it, as a phone's scheduler does.
        notifications_.erase(std::remove_if(notifications_.begin(), notifications_.end(),
                                            [&](const Notification& o) { return o.id == n.id; }),
                             notifications_.end());
        notifications_.push_back(n);
        break;
    }
    case kPushSuggestion: {
        // Recorded only: the desktop host opens nothing a push payload names.
        std::lock_guard<std::mutex> lock(mutex_);
        pushSuggestions_.push_back(text);
        break;
    }
    default:
        break;
    }
}

// The sandbox store: a purchase ends as configured for its product, by default with a test
// receipt, after a short delay. The receipt is made up here and never written anywhere.
void DesktopHost::startPurchase(const std::string& text) {
    rapidjson::Document req;
    if (!parseObject(text, req)) return;
    std::string packageId = textOf(req, "id");
    std::string type = textOf(req, "type");
    // A request without a usable product id is dropped and gets no answer, just like unparsable
    // text.
    if (packageId.empty()) return;
    std::chrono::milliseconds delay;
    std::string orderId;
    PurchaseOutcome outcome = PurchaseOutcome::Complete;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // This switch comes before the outcomes set for single products and silences them all.
        if (purchasesCancelled_) return;
        if (auto it = outcomes_.find(packageId); it != outcomes_.end()) outcome = it->second;
        // Without a network the store cannot reach its own server: the purchase fails.
        if (!network_) outcome = PurchaseOutcome::Failed;
        // Checked after the network override, so a product set to NoAnswer still gets a failure
        // while offline.
        if (outcome == PurchaseOutcome::NoAnswer) return;
        delay = purchaseDelay_;
        // The serial counts up with each purchase that will be answered, refusals included. The
        // first id is "SANDBOX.1." followed by 8 hex digits.
        orderId = "SANDBOX." + std::to_string(++orderSerial_) + "." + randomHex(4);
    }
    rapidjson::Document out(rapidjson::kObjectType);
    auto& a = out.GetAllocator();
    // Only Cancelled and Failed get here, since NoAnswer has already returned; they become ec 2
    // and ec 1.
    if (outcome != PurchaseOutcome::Complete) {
        // The store's refusal names the product and the shop page; no order, nothing charged.
        out.AddMember("ec", rapidjson::Value(outcome == PurchaseOutcome::Cancelled ? 2 : 1), a);
        out.AddMember("packageId", rapidjson::Value(packageId.c_str(), a), a);
        // A numeric type is echoed as a number. In a refusal, a type of another kind is left out.
        if (req.HasMember("type") && req["type"].IsNumber()) out.AddMember("type", rapidjson::Value(req["type"].GetInt()), a);
        rapidjson::StringBuffer sb;
        rapidjson::Writer<rapidjson::StringBuffer> w(sb);
        out.Accept(w);
        std::string answer = sb.GetString();
        post(delay, [answer] { NativeUtil::fromNative(kPurchase, answer); });
        return;
    }
    std::string receipt = "sandbox-receipt:" + orderId + ":" + packageId;
    out.AddMember("receipt", rapidjson::Value(receipt.c_str(), a), a);
    out.AddMember("signature", rapidjson::Value("sandbox", a), a);
    out.AddMember("orderId", rapidjson::Value(orderId.c_str(), a), a);
    out.AddMember("packageId", rapidjson::Value(packageId.c_str(), a), a);
    // The type goes back in the form it came: a number stays a number, a string stays a string,
    // and a missing one becomes an empty string.
    if (req.HasMember("type") && req["type"].IsNumber()) out.AddMember("type", rapidjson::Value(req["type"].GetInt()), a);
    else out.AddMember("type", rapidjson::Value(type.c_str(), a), a);
    out.AddMember("name", rapidjson::Value(packageId.c_str(), a), a);
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    out.Accept(w);
    std::string answer = sb.GetString();
    // The answer is captured by value because this function has returned by the time the host
    // thread uses it.
    post(delay, [answer] { NativeUtil::fromNative(kPurchase, answer); });
}

std::string DesktopHost::analyticsLogPath() {
    return engine::FileUtils::getInstance()->getWritablePath() + "analytics.log";
}

void DesktopHost::logAnalytics(const std::string& text) {
    // One compact JSON line per event; unparsable texts are not written.
    rapidjson::Document doc;
    if (!parseObject(text, doc)) return;
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    doc.Accept(w);
    std::lock_guard<std::mutex> lock(mutex_);
    // Appending under the mutex keeps events from different threads on separate lines. Line breaks
    // in the original layout are gone after rewriting, and those inside strings are escaped, so
    // the added newline is the only one.
    engine::FileUtils::getInstance()->appendStringToFile(std::string(sb.GetString(), sb.GetSize()) + "\n", analyticsLogPath());
}

void DesktopHost::openPushNotification(const std::string& text) {
    // Even with no delay the text goes through the queue, so the receiver runs on the host thread
    // and not inside this call.
    post(std::chrono::milliseconds(0), [text] { NativeUtil::fromNative(kPushNotification, text); });
}

std::vector<DesktopHost::Notification> DesktopHost::notifications() {
    // The lock covers the copying, so the caller can walk the result while new notifications are
    // being recorded.
    std::lock_guard<std::mutex> lock(mutex_);
    return notifications_;
}

std::vector<std::string> DesktopHost::finishedOrders() {
    std::lock_guard<std::mutex> lock(mutex_);
    return finishedOrders_;
}

std::vector<std::string> DesktopHost::pushSuggestions() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pushSuggestions_;
}

int DesktopHost::levelScreenReadyCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return levelScreenReady_;
}

}  // namespace host
