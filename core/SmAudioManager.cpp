// Music and sound effects on the engine's audio engine.
#include "core/SmAudioManager.h"

#include <algorithm>

#include "core/SuperManager.h"
#include "platform/engine/audio/AudioEngine.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"

using engine::AudioEngine;

// Runs one shared manager that starts, tracks and stops audio by engine id. Effects start at once
// through playSound() and playSoundFast(), or wait in requests until scan() starts them; all of
// them pass through startEffect(), which lists the id in playing until the sound ends or is
// stopped. Music has a single slot, musicId with musicName, so a new track replaces the old one.
// Names to preload are gathered by willPreload() and handed to the engine by preload(). Volumes
// are loaded from UserDefault on construction and stored again by their setters.
SmAudioManager* SmAudioManager::instance_ = nullptr;

namespace {
float clampVolume(float v) {
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
    if (!(v > 0.f)) return 0.f;
    return v > 1.f ? 1.f : v;
}
}  // namespace

SmAudioManager* SmAudioManager::getInstance() {
    if (!instance_) instance_ = new SmAudioManager();
    return instance_;
}

void SmAudioManager::destroyInstance() {
    delete instance_;
    instance_ = nullptr;
}

SmAudioManager::SmAudioManager() {
    auto* settings = engine::UserDefault::getInstance();
    soundVolume = clampVolume(settings->getFloatForKey(kSoundVolumeKey, 0.75f));
    musicVolume = clampVolume(settings->getFloatForKey(kMusicVolumeKey, 0.75f));
}

SmAudioManager::~SmAudioManager() {
    AudioEngine* audio = AudioEngine::getInstance();
    for (int id : playing) audio->stop(id);
    if (musicId != AudioEngine::INVALID_AUDIO_ID) audio->stop(musicId);
}

// An empty soundExt leaves the name as it is.
std::string SmAudioManager::withExt(const std::string& name) const { return soundExt.empty() ? name : name + soundExt; }

bool SmAudioManager::soundAllowed(const std::string& name) const {
    return soundVolume != 0.f && SuperManager::getInstance()->sound && !name.empty();
}

const std::string& SmAudioManager::resolveFile(const std::string& file) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::vector<std::string>& paths = files->getSearchPaths();
    // The cached paths hold only for the search paths and root they were resolved under, kept in
    // resolvedFor with the root last: two search paths make three entries. The size test comes
    // first, so back() and std::equal() never run on a list that is too short.
    bool same = resolvedFor.size() == paths.size() + 1 && resolvedFor.back() == files->getDefaultResourceRootPath() &&
                std::equal(paths.begin(), paths.end(), resolvedFor.begin());
    if (!same) {
        resolved.clear();
        resolvedFor = paths;
        resolvedFor.push_back(files->getDefaultResourceRootPath());
    }
    auto it = resolved.find(file);
    if (it != resolved.end()) return it->second;
    // The engine reports a file it cannot find; remembering the answer reports it once.
    return resolved.emplace(file, files->fullPathForFilename(file)).first->second;
}

int SmAudioManager::startEffect(const std::string& file, bool loop) {
    AudioEngine* audio = AudioEngine::getInstance();
    const std::string& path = resolveFile(file);
    if (path.empty()) return -1;
    int id = audio->play2d(file, path, loop, soundVolume);
    if (id == AudioEngine::INVALID_AUDIO_ID) return -1;
    playing.push_back(id);
    // The callback captures nothing and goes through instance_, so a sound that ends while no
    // manager exists is ignored instead of reaching a deleted one.
    audio->setFinishCallback(id, [](int done, const std::string&) {
        if (!instance_) return;
        auto& p = instance_->playing;
        p.erase(std::remove(p.begin(), p.end(), done), p.end());
    });
    return id;
}

int SmAudioManager::playSound(const std::string& name, bool loop) {
    if (!soundAllowed(name)) return -1;
    return startEffect(withExt(name), loop);
}

// Passes the name on without withExt(), so it must already carry its extension.
int SmAudioManager::playSoundFast(const std::string& name, bool loop) {
    if (!soundAllowed(name)) return -1;
    return startEffect(name, loop);
}

void SmAudioManager::requestSound(const std::string& name) {
    if (!soundAllowed(name)) return;
    std::string file = withExt(name);
    // Asking for the same file several times before the next scan() starts it once.
    if (std::find(requests.begin(), requests.end(), file) == requests.end()) requests.push_back(file);
}

void SmAudioManager::scan() {
    std::vector<std::string> files;
    // Takes the whole queue first, so a request made while these start waits for the next scan().
    files.swap(requests);
    for (const std::string& f : files) startEffect(f, false);
}

void SmAudioManager::playMusic(const std::string& name, bool loop) {
    AudioEngine* audio = AudioEngine::getInstance();
    // A looping track that is already playing carries on instead of starting over. Once it has
    // finished, musicId is invalid and the same name starts again.
    if (loop && name == musicName && musicId != AudioEngine::INVALID_AUDIO_ID) return;
    // Stops the old track before the checks below, so an empty name, or music being switched off,
    // ends in silence.
    stopMusic();
    if (!SuperManager::getInstance()->music || name.empty()) return;
    musicId = audio->play2d(name, loop, musicVolume);
    if (musicId == AudioEngine::INVALID_AUDIO_ID) return;
    musicName = name;
    audio->setFinishCallback(musicId, [](int done, const std::string&) {
        // The id is compared because a late finish of an earlier track must not wipe the id of the
        // one now playing.
        if (instance_ && instance_->musicId == done) instance_->musicId = AudioEngine::INVALID_AUDIO_ID;
    });
}

void SmAudioManager::stopMusic() {
    if (musicId != AudioEngine::INVALID_AUDIO_ID) AudioEngine::getInstance()->stop(musicId);
    musicId = AudioEngine::INVALID_AUDIO_ID;
    musicName.clear();
}

void SmAudioManager::preloadMusic(const std::string& name) {
    if (!name.empty()) AudioEngine::getInstance()->preload(name);
}

void SmAudioManager::setSoundVolume(float v) {
    v = clampVolume(v);
    engine::UserDefault::getInstance()->setFloatForKey(kSoundVolumeKey, v);
    // The setting is stored even when the value is unchanged; only the update of running sounds is
    // skipped.
    if (v == soundVolume) return;
    soundVolume = v;
    AudioEngine* audio = AudioEngine::getInstance();
    for (int id : playing) audio->setVolume(id, v);
}

void SmAudioManager::setMusicVolume(float v) {
    v = clampVolume(v);
    engine::UserDefault::getInstance()->setFloatForKey(kMusicVolumeKey, v);
    musicVolume = v;
    if (musicId != AudioEngine::INVALID_AUDIO_ID) AudioEngine::getInstance()->setVolume(musicId, v);
}

// The caller's id is reset to -1, so calling again with the same variable does nothing.
void SmAudioManager::stopSound(int& id) {
    if (id == -1) return;
    AudioEngine::getInstance()->stop(id);
    playing.erase(std::remove(playing.begin(), playing.end(), id), playing.end());
    id = -1;
}

void SmAudioManager::stopAllSound() {
    requests.clear();
    {
        std::lock_guard<std::mutex> lock(preloadMutex);
        preloads.clear();
    }
    std::vector<int> ids;
    // The loop walks its own copy, because a finish callback removes ids from playing and would
    // otherwise change the list being walked.
    ids.swap(playing);
    AudioEngine* audio = AudioEngine::getInstance();
    for (int id : ids) audio->stop(id);
}

void SmAudioManager::willPreload(const std::string& name) {
    if (name.empty()) return;
    std::string file = withExt(name);
    std::lock_guard<std::mutex> lock(preloadMutex);
    if (std::find(preloads.begin(), preloads.end(), file) == preloads.end()) preloads.push_back(file);
}

void SmAudioManager::willPreload(const std::vector<std::string>& names) {
    for (const std::string& n : names) willPreload(n);
}

void SmAudioManager::preload() {
    std::vector<std::string> files;
    {
        std::lock_guard<std::mutex> lock(preloadMutex);
        // The lock is held only for the swap, so threads calling willPreload() do not wait while
        // the engine loads files.
        files.swap(preloads);
    }
    AudioEngine* audio = AudioEngine::getInstance();
    for (const std::string& f : files) audio->preload(f);
}

void SmAudioManager::pause() { AudioEngine::getInstance()->pauseAll(); }

void SmAudioManager::resume() { AudioEngine::getInstance()->resumeAll(); }

// One more is taken off whether or not music is playing: a limit of 24 with size() at 3 gives 20,
// and size() equal to the limit gives -1.
int SmAudioManager::remain() const { return AudioEngine::getInstance()->getMaxAudioInstance() - size() - 1; }
