// Local settings kept on the device.
#include "core/SmConfig.h"

#include "platform/engine/io/FileUtils.h"
#include "platform/host/NativeUtil.h"

SmConfig* SmConfig::instance_ = nullptr;

namespace {
// Host data code for the key of the local configuration.
constexpr int kLocalConfigKeyCode = -3;
}  // namespace

SmConfig* SmConfig::getInstance() {
    if (!instance_) {
        instance_ = new SmConfig();
        instance_->load(host::NativeUtil::getNativeData(kLocalConfigKeyCode));
    }
    return instance_;
}

void SmConfig::destroyInstance() {
    if (instance_) instance_->release();
    instance_ = nullptr;
}

void SmConfig::load(const std::string& hostKey) {
    key = hostKey;
    loaded = corrupt = false;
    auto* files = engine::FileUtils::getInstance();
    std::string path = files->getWritablePath() + kFileName;
    if (!files->isFileExist(path)) {
        clear();
        setObjType(Map);
        return;
    }
    loaded = loadFrom(path, key) && is(Map);
    if (loaded) return;
    // Keep what was there for a later look; a save must not be the end of it.
    corrupt = true;
    std::string bytes;
    if (files->getContents(path, bytes)) files->writeStringToFile(bytes, files->getWritablePath() + kBadFileName);
    clear();
    setObjType(Map);
}

bool SmConfig::save() { return saveTo(engine::FileUtils::getInstance()->getWritablePath() + kFileName, key); }

void SmConfig::update(const Obj* obj) {
    if (!obj || obj->empty()) return;
    clear();
    setObjType(Map);
    merge(obj);
}
