#pragma once
#include <string>

#include "ui/SmPopup.h"

class Obj;
class SmButton;
class SmLabel;

// A reward the server grants (a ranking reward 33, an in-app-purchase ranking reward 37 or a
// gift 47) and its claim button; its touch code is the request code of the reward shown. Only the claim or the close button closes it; the root screen
// credits what the claim's reply pays. Singleton; main thread only.
class TopReward : public SmPopup {
public:
    static TopReward* show(int code, Obj* reward);
    static TopReward* getInstance();  // null before the first show
    static void destroyInstance();

    void setData(Obj* reward);
    void claim();
    bool onNetworkEvent(int ec, int code, Obj* reply) override;

    const std::string& getId() const { return id; }
    SmButton* getClaimButton() const { return claimButton; }
    SmLabel* getTitleLabel() const { return title; }

private:
    TopReward();
    std::string id;
    bool claiming = false;
    SmLabel* title = nullptr;
    SmLabel* message = nullptr;
    SmButton* claimButton = nullptr;
    engine::Node* rewards = nullptr;
};
