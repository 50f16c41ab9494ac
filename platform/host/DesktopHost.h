#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/NativeUtil.h"

namespace host {

// The desktop stand-in for the phone app: a device identifier made once and kept in the
// settings store, a settable network state, a sandbox store, rewarded videos, analytics in a
// local log file and recorded local notifications. Answers come back through
// NativeUtil::fromNative from the host's own thread, as on a phone.
class DesktopHost : public NativeHost {
public:
    // Codes of the bridge (the game's names for them live in the library).
    static constexpr int kVideo = -5;
    static constexpr int kLevelScreenReady = -13;
    static constexpr int kPurchase = -14;
    static constexpr int kFinishOrder = -15;
    static constexpr int kPushNotification = -30;
    static constexpr int kAnalytics = -31;
    static constexpr int kLocalNotification = -32;
    static constexpr int kPushSuggestion = -35;
    static constexpr int kDeviceId = -1;
    static constexpr int kDtId = -2;
    static constexpr int kConfigKey = -3;
    static constexpr int kPushToken = -26;

    // Settings-store keys of the values made once per install.
    static constexpr const char* kDeviceIdKey = "hostDeviceId";
    static constexpr const char* kConfigKeyKey = "hostConfigKey";

    DesktopHost();
    ~DesktopHost() override;  // stops the host thread; answers not yet given are dropped

    // Makes this the host of NativeUtil (and undoes it on destruction).
    void install();

    void fromCpp(int code, const std::string& text) override;
    std::string getNativeData(int code) override;
    bool isNetworkAvailable() override;
    bool isAppInstalled(const std::string& package) override;

    void setNetworkAvailable(bool available);
    void setAppInstalled(const std::string& package, bool installed);
    // How long the store and a video take to answer (defaults 0.3 s and 1 s).
    void setPurchaseDelay(std::chrono::milliseconds d);
    void setVideoDelay(std::chrono::milliseconds d);
    // The next purchases never end: no answer arrives (the store app killed mid-purchase).
    void setPurchasesCancelled(bool cancelled);
    // How the store ends a purchase of `product` (a store product id): completed with a sandbox
    // receipt (the default), cancelled by the player ({"ec": 2}), failed ({"ec": 1}), or never.
    enum class PurchaseOutcome { Complete, Cancelled, Failed, NoAnswer };
    void setPurchaseOutcome(const std::string& product, PurchaseOutcome outcome);

    // The host app's own push: the player opened a notification carrying `text`.
    void openPushNotification(const std::string& text);

    struct Notification {
        std::string content;
        double delay = 0;
        double delta = 0;
        int id = 0;
    };
    std::vector<Notification> notifications();
    std::vector<std::string> finishedOrders();
    std::vector<std::string> pushSuggestions();
    int levelScreenReadyCount();
    // Where analytics events are appended, one JSON line each.
    static std::string analyticsLogPath();

private:
    void post(std::chrono::milliseconds delay, std::function<void()> fn);
    void loop();
    std::string madeOnce(const char* key, size_t bytes);
    void startPurchase(const std::string& text);
    void logAnalytics(const std::string& text);

    std::mutex mutex_;
    std::condition_variable wake_;
    struct Timed {
        std::chrono::steady_clock::time_point at;
        uint64_t order;
        std::function<void()> fn;
    };
    std::vector<Timed> timers_;
    uint64_t nextOrder_ = 0;
    bool quit_ = false;
    std::thread thread_;

    bool network_ = true;
    std::set<std::string> installed_;
    std::chrono::milliseconds purchaseDelay_{300};
    std::chrono::milliseconds videoDelay_{1000};
    bool purchasesCancelled_ = false;
    std::map<std::string, PurchaseOutcome> outcomes_;
    int orderSerial_ = 0;
    std::vector<Notification> notifications_;
    std::vector<std::string> finishedOrders_;
    std::vector<std::string> pushSuggestions_;
    int levelScreenReady_ = 0;
    bool installed_as_host_ = false;
};

}  // namespace host
