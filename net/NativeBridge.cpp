// The game's calls into the host app and the host's way back in.
#include "net/NativeBridge.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/SuperManager.h"
#include "net/GameManager.h"
#include "platform/host/NativeUtil.h"

namespace entry {

namespace {
// Built with the JSON writer so names and contents with quotes stay valid JSON.
std::string write(const rapidjson::Document& doc) {
    // Accept feeds the document to the writer as compact JSON. Control characters come out
    // escaped, so the text holds no raw zero byte that would cut short the string built from
    // GetString.
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    doc.Accept(w);
    return sb.GetString();
}
}  // namespace

void fromCpp(int code, const std::string& text) { host::NativeUtil::fromCpp(code, text); }

std::string getNativeData(int code) { return host::NativeUtil::getNativeData(code); }

bool isNetworkAvailable() { return host::NativeUtil::isNetworkAvailable(); }

bool isAppInstalled(const std::string& package) { return host::NativeUtil::isAppInstalled(package); }

// Only queues the event, so no game code runs on the host's calling thread.
void fromNative(int code, const std::string& text) { SuperManager::getInstance()->pushEvent(code, text); }

void installNativeBridge() {
    GameManager::getInstance();  // the game's manager, not a bare framework half
    // The lambda captures nothing, so it stays valid however long the receiver is kept.
    host::NativeUtil::setReceiver([](int code, const std::string& text) { fromNative(code, text); });
}

void logAction(const std::string& name, int value) {
    rapidjson::Document d(rapidjson::kObjectType);
    // The document owns this allocator and the strings copied into it, so the JSON has to be
    // written before d goes out of scope.
    auto& a = d.GetAllocator();
    // Given the allocator, the Value copies name; the literal key is only referenced.
    // logAction("win", 3) sends {"eventName":"win","valueToSum":3}.
    d.AddMember("eventName", rapidjson::Value(name.c_str(), rapidjson::SizeType(name.size()), a), a);
    d.AddMember("valueToSum", value, a);
    fromCpp(kHostAnalytics, write(d));
}

void logPurchase(const std::string& name, int value, const std::string& currency) {
    rapidjson::Document d(rapidjson::kObjectType);
    auto& a = d.GetAllocator();
    d.AddMember("eventName", rapidjson::Value(name.c_str(), rapidjson::SizeType(name.size()), a), a);
    d.AddMember("valueToSum", value, a);
    d.AddMember("fb_currency", rapidjson::Value(currency.c_str(), rapidjson::SizeType(currency.size()), a), a);
    fromCpp(kHostAnalytics, write(d));
}

// The numbers pass through unchanged and unchecked: pushOffline("Hi", 60, 0, 7) sends
// {"content":"Hi","delay":60,"delta":0,"id":7}.
void pushOffline(const std::string& content, int delay, int delta, int id) {
    rapidjson::Document d(rapidjson::kObjectType);
    auto& a = d.GetAllocator();
    d.AddMember("content", rapidjson::Value(content.c_str(), rapidjson::SizeType(content.size()), a), a);
    d.AddMember("delay", delay, a);
    d.AddMember("delta", delta, a);
    d.AddMember("id", id, a);
    fromCpp(kHostLocalNotification, write(d));
}

}  // namespace entry
