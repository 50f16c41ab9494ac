#pragma once
#include <string>

// The game's calls into the host app and the host's way back in. Everything crosses as an
// integer code and a text (JSON where structured).
namespace entry {

// Codes sent to the host.
constexpr int kHostVideo = -5;
constexpr int kHostLevelScreenReady = -13;
constexpr int kHostPurchase = -14;
constexpr int kHostFinishOrder = -15;
constexpr int kHostAnalytics = -31;
constexpr int kHostLocalNotification = -32;
constexpr int kHostPushSuggestion = -35;
// Codes read from the host.
constexpr int kNativeDeviceId = -1;
constexpr int kNativeDtId = -2;
constexpr int kNativeConfigKey = -3;
constexpr int kNativePushToken = -26;

void fromCpp(int code, const std::string& text);
// "" when the host has no such method.
std::string getNativeData(int code);
// False when the host has no such method.
bool isNetworkAvailable();
bool isAppInstalled(const std::string& package);

// The host's entry (any thread): queues the event (code, text) for the main thread.
void fromNative(int code, const std::string& text);
// Routes the host's calls to fromNative. Creates the manager first, so a host callback
// never races the manager's creation. Call once at start-up.
void installNativeBridge();

// Analytics: {"eventName": name, "valueToSum": value} as code -31.
void logAction(const std::string& name, int value);
// The same with the purchase currency, for purchase analytics.
void logPurchase(const std::string& name, int value, const std::string& currency);
// A local notification {"content", "delay", "delta", "id"} as code -32.
void pushOffline(const std::string& content, int delay, int delta, int id);

}  // namespace entry
