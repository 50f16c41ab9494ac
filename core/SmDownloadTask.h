#pragma once
#include <string>

#include "platform/engine/base/Ref.h"

// A screen's listener for one resource-pack download. The game starts no pack downloads, so
// this is the small surface a screen's task list needs.
class SmDownloadTask : public engine::Ref {
public:
    ~SmDownloadTask() override = default;
    virtual void abort() {}
    virtual void onDataProgress(const std::string& name, int a, int b, int c, int d, int e) {}
    virtual void onDataFailure(const std::string& text) {}
    virtual void onDataSuccess() {}
    virtual void onDataDownloaded(const std::string& name) {}
};
