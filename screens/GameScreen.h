#pragma once
#include <functional>
#include <string>

#include "ui/SmScreen.h"

class GameManager;
class Hint;
class Obj;
class SplashScreen;

// The base of every full screen of the game. It takes every event the manager delivers,
// offers it to the open popups (top first) and to the concrete screen, and handles what none
// of them claims: server error codes (session refused, two progressions, the account in use
// elsewhere), store purchases, rewarded videos, push notifications, the social login and the
// balances that common replies carry. It also switches screens and shows the hint toast.
// Main thread only.
class GameScreen : public SmScreen {
public:
    GameScreen();
    ~GameScreen() override;

    // Node set-up after the screen is placed; clears the hint.
    virtual bool init();
    void processEvent(SmEvent* event) override;
    bool backPressed(bool flag) override;
    bool back() override { return true; }

    // Non-zero when handled.
    virtual int onGlobalEvent(SmEvent* event);
    virtual int onGlobalNetworkEvent(int ec, int code, Obj* reply);
    // Installs a login (or social link) reply into the manager and the economy, then sends
    // again every purchase report still waiting for a final reply.
    virtual void onLoginData(Obj* reply);
    // A login or link reply that can be installed: a map with a session.
    static bool isProfile(Obj* reply);
    // reply."msg" as a hint; without one client string 0 when useDefault; null: client string 0.
    void notify(Obj* reply, bool useDefault);
    void showHint(const std::string& text);
    void showHint(int clientString);
    // The hint on the current screen, when that is a game screen (popups that outlive screens).
    static void showHintOnCurrent(const std::string& text);
    Hint* getHint() const { return hint; }
    // The splash screen: this one when it is the splash, else a new one switched to.
    virtual SplashScreen* gotoSplash();
    // Makes `next` the current screen on a new scene; returns it.
    GameScreen* startTransition(GameScreen* next);

    // The shop's reward notices and chest result (tests replace them).
    virtual void notifyAddGold(long long amount, float delay);
    virtual void notifyAddGem(long long amount, float delay);
    // The chest result popup of a purchase or chest reply.
    virtual void openChest(Obj* chest);
    // True while a live arena match plays: push notifications wait.
    virtual bool isPlayingOnline() { return false; }

    // Asks the host for a rewarded video whose completion pays `action` (0 research speed-up of
    // `data`, 1 full energy, 2 double gold of `data`, 3 free gold). Only a video asked for this
    // way pays, and only once.
    static void requestVideoReward(int action, const std::string& data);
    // What the game answers when the energy does not cover a battle: `text` asked in a
    // confirmation whose "yes" asks for the video that refills the energy. Installed at start-up.
    static void offerEnergyVideo(const std::string& text);

    // The social kit's login (force, choice) and logout. Without a kit the login fails at once
    // (the finished-login event with a non-zero flag), so every path that waits on it goes on.
    using SocialLogin = std::function<void(int force, int choice)>;
    static void setSocialLogin(SocialLogin login, std::function<void()> logout);
    // Stores "force" (1: the player has chosen) and "choice" (2 keeps this device's progress,
    // 1 takes the linked account's) for the link request, then logs in.
    static void callLoginFacebook(int force, int choice);
    static void logoutFacebook();

    // The logged-in relink at start (a reply saying the social token expired): at most once a run.
    static bool relinkAllowed();
    static void markRelinkTried();
    static void resetRelink();

protected:
    // Sends the purchase reports kept on disk again (after a login is installed).
    virtual void resendPurchases();
    // The account-in-use question, and the second one before a progress reset.
    void askRelogin();
    void confirmReset();
    // onGlobalEvent's parts, each in its own file: GameScreenHostEvents.cpp (push notification,
    // video), GameScreenStore.cpp (purchase), GameScreenSocial.cpp (social log-in).
    int onPushNotification(SmEvent* event);
    int onPurchaseCompleted(SmEvent* event);
    int onVideoFinished(SmEvent* event);
    int onSocialLogin(SmEvent* event);
    void applyPurchase(int ec, int code, Obj* reply);
    void applyUpgrade(int code, Obj* reply);
    void applySkill(Obj* reply);
    void showHeroIcon(Obj* cards);

    GameManager* manager = nullptr;
    Hint* hint = nullptr;  // a child once shown
};
