#pragma once
#include "ui/SmPopup.h"

// The invitation to link the social account: a text and two buttons, one that closes it and
// one that starts the link and closes it. One instance that holds its own reference; main thread.
class ConnectPopup : public SmPopup {
public:
    static ConnectPopup* getInstance();
    static void destroyInstance();
    // The link button's press.
    void connect();

private:
    ConnectPopup() = default;
    void build();
    static ConnectPopup* instance_;
};
