#pragma once
#include <atomic>
#include <string>

#include "core/DataPacker.h"
#include "core/SuperManager.h"
#include "net/ImageDownloader.h"
#include "net/JsonClient.h"
#include "net/NetworkHandler.h"

// The game half of the manager: the game's own fields and the services that the game layer
// adds to the framework half.
class GameManager : public SuperManager,
                    public JsonClient,
                    public DataPacker,
                    public ImageDownloader,
                    private NetworkHandler {
public:
    // Creates the manager on first use; the same object as SuperManager::getInstance().
    static GameManager* getInstance();
    // The factory SuperManager::getInstance builds the one manager with.
    static SuperManager* create();

    ~GameManager() override;

    virtual void setFirstLaunch(bool v) { firstLaunch = v; }
    virtual bool getFirstLaunch() { return firstLaunch; }
    virtual bool getBuyGem() { return buyGem; }
    virtual void setBuyGem(bool v) { buyGem = v; }
    virtual std::string getSession() { return session; }
    virtual void setSession(std::string v) { session = std::move(v); }
    virtual std::string getMapName() { return mapName; }
    virtual void setMapName(std::string v) { mapName = std::move(v); }
    virtual Obj* getDailyReward() { return dailyReward; }
    // Retains the new value and releases the old.
    virtual void setDailyReward(Obj* reward);

    // Pack-listener operations (of DataPacker's listener base), forwarded to the current screen.
    void onDataWorking() override;
    void onDataProgress(const std::string& name, int a, int b, int c, int d, int e) override;
    void onDataSuccess() override;
    void onDataFailure(const std::string& text) override;
    void onDataDownloaded(const std::string& name) override;

    // Background work comes from the bases: DataPacker (the manager's worker task and the
    // pack folders) and ImageDownloader (remote pictures into the file cache).

    void onStep(float dt) override;
    void stop() override;
    void clearEvents() override;

    // --- The raw TCP channel (net/GameManagerNetwork.cpp); the game never opens it. ---
    static constexpr int kDirectBuffer = 1 << 20;
    static constexpr int kProxyBuffer = 10240;
    static constexpr int kConnectDelayMs = 300;
    // Received packets waiting in the queue beyond which the channel gives up.
    static constexpr int kMaxQueuedPackets = 33;
    // Connects to (ip, port) directly while the key is fresh and ip is set, else through
    // (proxyIp, proxyPort); the watchdog runs until the first connection event.
    void openNetwork();
    bool isDirectNetwork() const { return directNetwork; }
    void stopNetworkClient() override;
    void stepNetworkClient(float dt) override;

    bool firstLaunch = true;
    bool buyGem = false;
    std::string session;
    std::string mapName;
    Obj* dailyReward = nullptr;

protected:
    GameManager();

private:
    // Worker thread: connection events and packets become events on the queue.
    void NetEvent(int id, EventCode code) override;
    int NetData(int id, char* bytes, int length) override;
    bool directNetwork = false;
    int keyedSession = -1;  // the connection whose first packet set the key
};
