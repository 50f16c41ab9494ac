#pragma once
#include "ui/SmPopup.h"

class Obj;
class SmLabel;
class SmButton;

// The choice between two progressions of one account (the current device's and the other
// device's) after a social link. One instance that holds its own reference; main thread.
class ConnectConfict : public SmPopup {
public:
    static ConnectConfict* getInstance();
    static void destroyInstance();
    // Fills both panels from reply."currentPlayer" and reply."conflictPlayer" and shows.
    void showChoose(Obj* reply);
    // 2 keeps the current device's progression, 1 takes the other device's.
    void choose(int choice);
    std::string panelText(int panel) const;

private:
    ConnectConfict();
    void build();
    SmLabel* panels[2] = {nullptr, nullptr};
    static ConnectConfict* instance_;
};
