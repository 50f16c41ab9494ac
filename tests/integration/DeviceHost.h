#pragma once
#include <string>

#include "platform/host/NativeUtil.h"

// The host app of a device that is online and has nothing else installed; `deviceId` is what
// it reports as the device (native data -1).
struct DeviceHost : host::NativeHost {
    std::string deviceId;
    void fromCpp(int, const std::string&) override {}
    std::string getNativeData(int code) override { return code == -1 ? deviceId : std::string(); }
    bool isNetworkAvailable() override { return true; }
    bool isAppInstalled(const std::string&) override { return false; }
};
