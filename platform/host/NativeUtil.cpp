// The host app's side of the native bridge.
#include "platform/host/NativeUtil.h"

#include <mutex>

namespace host {

namespace {
// The host and receiver are read from host threads too.
std::mutex& bridgeMutex() {
    // Created on first use, so it also works for calls made while other files' globals are being
    // initialised.
    static std::mutex m;
    return m;
}
NativeHost* gHost = nullptr;
NativeUtil::Receiver& receiver() {
    static NativeUtil::Receiver r;
    return r;
}
NativeHost* currentHost() {
    // The lock covers only the pointer read. The host is used after it is released, so it has to
    // outlive calls still in progress.
    std::lock_guard<std::mutex> lock(bridgeMutex());
    return gHost;
}
}  // namespace

void NativeUtil::setHost(NativeHost* host) {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    gHost = host;
}

NativeHost* NativeUtil::getHost() { return currentHost(); }

void NativeUtil::fromCpp(int code, const std::string& text) {
    // The bridge mutex is free during the call, so a host may use NativeUtil from inside it
    // without deadlock.
    if (NativeHost* h = currentHost()) h->fromCpp(code, text);
}

std::string NativeUtil::getNativeData(int code) {
    NativeHost* h = currentHost();
    return h ? h->getNativeData(code) : std::string();
}

bool NativeUtil::isNetworkAvailable() {
    NativeHost* h = currentHost();
    return h ? h->isNetworkAvailable() : false;
}

bool NativeUtil::isAppInstalled(const std::string& package) {
    NativeHost* h = currentHost();
    return h ? h->isAppInstalled(package) : false;
}

void NativeUtil::setReceiver(Receiver r) {
    std::lock_guard<std::mutex> lock(bridgeMutex());
    receiver() = std::move(r);
}

void NativeUtil::fromNative(int code, const std::string& text) {
    Receiver r;
    {
        std::lock_guard<std::mutex> lock(bridgeMutex());
        // The receiver is copied and then run unlocked, so it may call setReceiver itself without
        // destroying the function being executed.
        r = receiver();
    }
    if (r) r(code, text);
}

}  // namespace host
