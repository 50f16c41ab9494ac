#pragma once
#include <string>
#include <vector>

class DataPacker;
class SmDownloadTask;
class SmLoading;

// How a screen hears about resource-pack work, and the background tasks it owns.
class SmListener {
public:
    SmListener() = default;
    // Aborts the tasks still running, so none calls back into a screen that is gone.
    virtual ~SmListener();
    SmListener(const SmListener&) = delete;
    SmListener& operator=(const SmListener&) = delete;

    virtual DataPacker* getPacker() { return packer_; }
    virtual void setPacker(DataPacker* packer) { packer_ = packer; }
    virtual void onDataWorking() {}
    // Forwarded to every download task, newest first.
    virtual void onDataProgress(const std::string& name, int a, int b, int c, int d, int e);
    virtual void onDataSuccess();
    virtual void onDataFailure(const std::string& text);
    virtual void onDataDownloaded(const std::string& name);

    // A new preloading task listening to this one (the list holds a reference).
    SmLoading* createLoadingTask();
    // Takes the task off the list and lets go of it; it stays alive until the end of the frame.
    void removeLoadingTask(SmLoading* task);
    void addDownloadTask(SmDownloadTask* task);  // retains
    void removeDownloadTask(SmDownloadTask* task);
    // Aborts every loading and download task, newest first.
    void stopAllTask();

    const std::vector<SmLoading*>& getLoadingTasks() const { return loadingTasks; }
    const std::vector<SmDownloadTask*>& getDownloadTasks() const { return downloadTasks; }

protected:
    std::vector<SmLoading*> loadingTasks;      // each retained
    std::vector<SmDownloadTask*> downloadTasks;  // each retained

private:
    DataPacker* packer_ = nullptr;
};
