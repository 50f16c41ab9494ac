#pragma once
#include <string>

#include "platform/engine/base/Ref.h"

class Obj;

// One queued event: negative codes are local events, codes of 0 or more are the reply to the
// request with that number.
class SmEvent : public engine::Ref {
public:
    SmEvent(int code, const std::string& text);
    SmEvent(int code, int flag, const std::string& text);
    // Takes over the caller's reference to obj.
    SmEvent(int code, Obj* obj);
    ~SmEvent() override;

    int getCode() const { return code; }
    int getFlag() const { return flag; }
    int getSignal() const { return signal; }
    const std::string& getText() const { return text; }
    Obj* getObj() const { return obj; }
    void setFlag(int f) { flag = f; }
    void setSignal(int s) { signal = s; }

    int code;
    int flag = 0;
    int signal = 0;
    std::string text;
    Obj* obj = nullptr;
};
