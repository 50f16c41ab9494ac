#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/units/SkeletonListener.h"
#include "screens/GameScreen.h"

class ConfirmPopup;
class SmProgress;
namespace engine {
class ParticleSystem;
}
class SmLabel;

// The first screen: the logo, the login over HTTP, the login reply installed, then every
// skeleton and sound of the game preloaded behind a progress bar paced by how long the
// previous run's preload took, and the switch to the next screen. Main thread.
class SplashScreen : public GameScreen, public SkeletonListener {
public:
    // Builds the splash on a new scene, makes it the current screen and runs the scene. The
    // loading layer's time-out, when none is set, becomes "back to the splash, log in".
    static SplashScreen* createScene();
    // What the app calls at start-up: createScene, then the logo sequence that logs in.
    static SplashScreen* start();
    // The live splash screen, or null once it has gone.
    static SplashScreen* getInstance();

    // What comes after the preload (the level screen, set by the app); by default a plain
    // waiting screen. The factory returns a new screen with the creator's reference.
    using NextScreen = std::function<GameScreen*()>;
    static void setNextScreen(NextScreen factory);

    // The skeleton names the preload asks for, each once, and the sounds it marks.
    static std::vector<std::string> preloadNames(std::vector<std::string>* sounds = nullptr);
    // Bits of the preload still pending: 1 skeletons, 2 sounds.
    static int getPreloadMask();

    SplashScreen();
    ~SplashScreen() override;

    bool init() override;
    void showSplash();
    // Sends the login; does nothing while one is on its way.
    void login();
    void retry(int code);
    void afterLogin();
    void check(float dt);
    void onDataLoaded();
    void onSkeletonLoaded(const std::string& name) override;
    bool onNetworkEvent(int ec, int code, Obj* reply) override;
    bool onEvent(SmEvent*) override { return false; }

    bool isLoggingIn() const { return loggingIn; }
    bool isDone() const { return done; }
    float getElapsed() const { return elapsed; }
    float getExpected() const { return expected; }
    SmProgress* getProgress() const { return progress; }
    // The sparks at the bar's filling end (null before the preload or without the particle file).
    engine::ParticleSystem* getFlow() const { return flow; }
    ConfirmPopup* getRetryPopup() const { return retryPopup; }
    size_t waitingSkeletons() const { return waiting.size(); }

    // Asks the loader for every name (each once) and clears the skeleton bit when the last
    // answer is in; with no names at once.
    void preloadSkeletons(const std::vector<std::string>& names);

protected:
    // Waits for the end of the preload, whose clearing of the queue would drop their replies.
    void resendPurchases() override {}


private:
    void preloadSounds();
    void finish();

    void placeFlow(float percent);

    SmProgress* progress = nullptr;
    engine::ParticleSystem* flow = nullptr;  // a child of the screen
    SmLabel* caption = nullptr;
    ConfirmPopup* retryPopup = nullptr;  // the one retry question, while it shows
    float elapsed = 0;
    float expected = 10;
    bool done = false;
    bool loggingIn = false;
    bool leaving = false;
    long long startTime = 0;
    std::set<std::string> waiting;  // skeletons asked for and not yet answered
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
