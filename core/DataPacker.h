#pragma once
#include <string>
#include <vector>

#include "core/MultiThreadTask.h"

// What hears about resource-pack work (the manager, which forwards to the current screen).
class DataPackListener {
public:
    virtual ~DataPackListener() = default;
    virtual void onDataWorking() {}
    virtual void onDataProgress(const std::string& name, int a, int b, int c, int d, int e) {}
    virtual void onDataSuccess() {}
    virtual void onDataFailure(const std::string& text) {}
    virtual void onDataDownloaded(const std::string& name) {}
};

// The folders of the downloadable resource packs, and the manager's worker task. This game
// downloads no packs: it uses the worker and the folders only.
//
// Pack-info file (folder + "packinfos.dat", little-endian): format number (4), record count n
// (4), then per pack its name (2-byte length, bytes) and three 32-bit integers.
class DataPacker : public DataPackListener, public MultiThreadTask {
public:
    struct PackInfo {
        std::string name;
        int a = 0, b = 0, c = 0;
    };

    // Folders under the writable directory + "downloaded".
    DataPacker();
    ~DataPacker() override;

    // Adds "/" when missing, creates the folder and its download cache, and reads the pack
    // infos when the file is there and not empty.
    void setPath(const std::string& path);
    // False (and no records) when the file is cut short or holds more records than bytes.
    bool readPackInfos(const std::string& path);

    // Named apart from the file cache's getFolder: the manager has both.
    const std::string& getPackFolder() const { return folder; }
    const std::string& getPackCacheFolder() const { return cacheFolder; }
    const std::vector<PackInfo>& getPackInfos() const { return packs; }
    int getPackFormat() const { return packFormat; }

    static constexpr const char* kPackInfoName = "packinfos.dat";

protected:
    std::string folder;
    std::string cacheFolder;
    std::string packInfoName = kPackInfoName;
    std::vector<PackInfo> packs;
    int packFormat = 0;
};
