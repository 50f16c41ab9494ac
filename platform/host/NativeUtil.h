#pragma once
#include <functional>
#include <string>

namespace host {

// The host app's side of the native bridge. The phone builds route these to the app; the
// desktop build installs a DesktopHost.
class NativeHost {
public:
    virtual ~NativeHost() = default;
    virtual void fromCpp(int code, const std::string& text) = 0;
    virtual std::string getNativeData(int code) = 0;
    virtual bool isNetworkAvailable() = 0;
    virtual bool isAppInstalled(const std::string& package) = 0;
};

// The static face of the host app. With no host installed, the host's methods count as not
// found: getNativeData gives "", the boolean calls false, fromCpp does nothing.
class NativeUtil {
public:
    // Not owned. Install before the game starts calling, remove (nullptr) after it stops.
    static void setHost(NativeHost* host);
    static NativeHost* getHost();

    static void fromCpp(int code, const std::string& text);
    static std::string getNativeData(int code);
    static bool isNetworkAvailable();
    static bool isAppInstalled(const std::string& package);

    // The host's entry back into the game, callable from any thread. The library installs
    // the receiver; a call with no receiver is dropped.
    using Receiver = std::function<void(int code, const std::string& text)>;
    static void setReceiver(Receiver receiver);
    static void fromNative(int code, const std::string& text);
};

}  // namespace host
