#pragma once
#include <string>

class DataPacker;

// How a screen hears about resource-pack work.
class SmListener {
public:
    virtual ~SmListener() = default;
    virtual DataPacker* getPacker() { return packer_; }
    virtual void setPacker(DataPacker* packer) { packer_ = packer; }
    virtual void onDataWorking() {}
    virtual void onDataProgress(const std::string& name, int a, int b, int c, int d, int e) {}
    virtual void onDataSuccess() {}
    virtual void onDataFailure(const std::string& text) {}
    virtual void onDataDownloaded(const std::string& name) {}

private:
    DataPacker* packer_ = nullptr;
};
