#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/Obj.h"
#include "core/SmEvent.h"
#include "core/Storage.h"

class SmEventTarget;

// The framework half of the manager singleton: the current screen, the main-thread event
// queue, the configuration and language tables, connection data and the player's options.
// Its own Obj value is a Map used as a process-wide scratch store between a request and its reply.
class SuperManager : public Obj, public Storage {
public:
    // The one manager, created on first use by the factory the game layer registers (so it is
    // the game manager whichever getInstance runs first); a plain SuperManager without one.
    static SuperManager* getInstance();
    using Factory = SuperManager* (*)();
    static void setFactory(Factory factory);
    // Tests: destroys the manager so the next getInstance starts fresh.
    static void destroyInstance();

    ~SuperManager() override;

    // Event queue: push from any thread; one event per frame is delivered by step.
    SmEvent* pushEvent(int code, const std::string& text);
    SmEvent* pushEvent(int code, int flag, const std::string& text);
    SmEvent* pushEvent(int code, Obj* obj);  // takes over the caller's reference
    // Drops every waiting event except the host's (video, purchase, push notification).
    virtual void clearEvents();
    size_t eventCount();

    void delay(float seconds) { eventDelay = seconds; }
    float currentDelay() const { return eventDelay; }
    void step(float dt);
    virtual void onStep(float dt) {}
    void refreshTime();

    void publicLock() { publicMutex.lock(); }
    void publicUnLock() { publicMutex.unlock(); }

    virtual SmEventTarget* getScreen() { return screen; }
    virtual void setScreen(SmEventTarget* s) { screen = s; }

    static void setScale(float scale);
    static float getScale();
    // Seconds of game time: the sum of every step's dt.
    static double getGameTime();
    // Milliseconds since the epoch at the last refreshTime.
    static int64_t getRealTime();

    // Toggles (apply false) or applies (apply true) the "stats" setting: the frame-rate display.
    void changeStats(bool apply);

    void startCheckTimeout() { checkTimeout = 10.0f; }
    bool stopCheckTimeout();
    // Drops the network: no delay, no watchdog, no TCP client, an empty queue (but for host
    // events); with notify, then queues the network-closed event.
    void closeNetwork(bool notify);

    virtual void start() {}
    virtual void pause();
    virtual void resume();
    virtual void stop();

    // The TCP client glue: closeNetwork stops the client, step lets its ping monitor run.
    virtual void stopNetworkClient() {}
    virtual void stepNetworkClient(float dt) {}
    // The direct-connection key is good for kKeyHours after it was stamped.
    static constexpr int kKeyHours = 5;
    static constexpr int kExpiredKeyHour = -100;
    bool isKeyTimeout();
    void stampKeyHour();
    // Marks the key as expired and closes the network.
    void resetKey();
    // A scratch buffer of at least size and at least kMinNetworkBuffer bytes, reused while
    // large enough; null when size is negative.
    static constexpr int kMinNetworkBuffer = 102400;
    char* getNetworkBuffer(int size);

    virtual int getLanguage() { return language; }
    virtual const std::u16string& getLower() { return lower; }
    virtual const std::u16string& getUpper() { return upper; }
    virtual int getProductID() { return productID; }
    virtual void setProductID(int v) { productID = v; }
    virtual std::string getVersion() { return version; }
    virtual void setVersion(std::string v) { version = std::move(v); }
    // The keys are also read and set by the TCP worker thread.
    virtual std::string getSessionKey() {
        std::lock_guard<std::mutex> lock(keyMutex);
        return sessionKey;
    }
    virtual void setSessionKey(std::string v) {
        std::lock_guard<std::mutex> lock(keyMutex);
        sessionKey = std::move(v);
    }
    virtual std::string getProxyKey() {
        std::lock_guard<std::mutex> lock(keyMutex);
        return proxyKey;
    }
    virtual void setProxyKey(std::string v) {
        std::lock_guard<std::mutex> lock(keyMutex);
        proxyKey = std::move(v);
    }
    virtual std::string getIp() { return ip; }
    virtual void setIp(std::string v) { ip = std::move(v); }
    virtual std::string getPort() { return port; }
    virtual void setPort(std::string v) { port = std::move(v); }
    virtual std::string getProxyIp() { return proxyIp; }
    virtual void setProxyIp(std::string v) { proxyIp = std::move(v); }
    virtual std::string getProxyPort() { return proxyPort; }
    virtual void setProxyPort(std::string v) { proxyPort = std::move(v); }
    virtual std::string getSessionID() { return sessionID; }
    virtual void setSessionID(std::string v) { sessionID = std::move(v); }
    virtual std::string getLanguageVersion() { return languageVersion; }
    virtual void setLanguageVersion(std::string v) { languageVersion = std::move(v); }
    virtual int getUID() { return uid; }
    virtual void setUID(int v) { uid = v; }
    virtual int getNetworkMaxCount() { return networkMaxCount; }
    virtual void setNetworkMaxCount(int v) { networkMaxCount = v; }
    virtual std::string getSecret() { return secret; }
    virtual void setSecret(std::string v) { secret = std::move(v); }

    // --- Configuration, language and resource tables (core/SuperManagerConfig.cpp) ---
    // Reads the scrambled configuration asset `name`, the letter tables, the language (the
    // stored index, else the asset's "version"), the language pack, the tables and the options.
    virtual void loadConfig(const std::string& name);
    // Reads a scrambled container (packaged assets included) into target; a missing, empty or
    // broken file leaves target unchanged and gives false.
    bool loadLang(const std::string& path, Obj& target);
    // Language switch: the index wraps round the "order" list and is stored back.
    void loadLanguage(int index);
    void nextLanguage();
    // The first language with this code; an unknown code selects the first language.
    void setLanguage(const std::string& code);
    // With a pack: saves it as the language pack file and installs it; without: loads the file.
    void onLanguageDownloaded(Obj* pack);
    // Look-ups by index; "" outside the table or without one.
    std::string getText(int i);
    const char* getImage(int i);
    const char* getBin(int i);
    const char* getPlist(int i);
    const char* getSound(int i);
    const char* getMusic(int i);
    const char* getFnt(int i);
    std::string getClientString(int i);
    // config[key], or null.
    Obj* getClientData(const std::string& key);
    // The text of a message sent by the server for display. Formats sent by the server are
    // filled by "%s" substitution only.
    std::string getServerString(Obj* message);
    const std::string& getLanguageName() const { return languageName; }
    // Storage::getVersion(id) beside the manager's own getVersion().
    using Storage::getVersion;
    // --- end of configuration block ---

    // Fields, as the rest of the system knows them.
    float eventDelay = 0;
    std::atomic<int> keyHour{-10};  // stamped by the TCP worker, read on the main thread
    std::atomic<float> checkTimeout{-1};  // stopped by the TCP worker, counted down on the main thread
    char* networkBuffer = nullptr;
    int networkBufferSize = -1;
    std::vector<SmEvent*> events;
    std::mutex eventMutex;
    std::mutex publicMutex;
    std::mutex keyMutex;
    Obj* textTable = nullptr;
    Obj* imgTable = nullptr;
    Obj* binTable = nullptr;
    Obj* plistTable = nullptr;
    Obj* soundTable = nullptr;
    Obj* musicTable = nullptr;
    Obj* fntTable = nullptr;
    Obj* clientStrings = nullptr;
    Obj* serverStrings = nullptr;
    Obj config;
    Obj languagePack;
    std::string configName;
    int language = 0;
    std::u16string lower, upper;
    std::string languageName;
    std::string platformName = "android";
    int platform = 2;
    bool rememberPass = false, sound = true, music = true, vibrate = true, voice = true;
    SmEventTarget* screen = nullptr;
    int productID = 0;
    std::string version, sessionKey, proxyKey, ip, port, proxyIp, proxyPort, sessionID, languageVersion;
    int uid = 0;
    int networkMaxCount = 8;
    std::string secret;

protected:
    SuperManager();
    static SuperManager* instance_;

private:
    SmEvent* enqueue(SmEvent* event);
};
