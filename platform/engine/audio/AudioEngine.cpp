// What actually makes noise.
#include "platform/engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <rapidjson/document.h>

#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"

namespace engine {

// Keeps the list of playing sounds and their clocks, and passes each change on to a replaceable
// back end. A play resolves the file, finds its length, asks the back end to start and only then
// records an instance. From there update moves the clocks, removes one-shots that have run out and
// calls their finish callbacks. Instances are handled without a lock and belong to the main
// thread, while the length cache and the side table are shared with workers under lengthMutex_.
// That lock is not held during file reads or back end calls.
std::atomic<AudioEngine*> AudioEngine::instance_{nullptr};

namespace {

const char* const kUpdateKey = "audioEngine";

float clamp01(float v) {
    if (!(v > 0.f)) return 0.f;  // also NaN
    return v > 1.f ? 1.f : v;
}

uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t le64(const unsigned char* p) { return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32; }

// Walks the RIFF chunks after the 12-byte file header and divides the size of the data chunk by
// the byte rate from the fmt chunk. 176400 data bytes at 88200 bytes per second give 2 seconds.
// The fmt chunk has to come before data, otherwise the length is unknown.
float wavDuration(const unsigned char* b, size_t n) {
    uint32_t byteRate = 0;
    size_t pos = 12;
    while (pos + 8 <= n) {
        uint32_t size = le32(b + pos + 4);
        const unsigned char* body = b + pos + 8;
        size_t avail = n - (pos + 8);
        if (std::memcmp(b + pos, "fmt ", 4) == 0) {
            // The byte rate sits at offset 8 of the body, so both the declared size and the bytes
            // really present must cover it.
            if (size < 16 || avail < 16) return AudioEngine::TIME_UNKNOWN;
            byteRate = le32(body + 8);
        } else if (std::memcmp(b + pos, "data", 4) == 0) {
            if (byteRate == 0) return AudioEngine::TIME_UNKNOWN;
            // Streamed files may carry a placeholder size: count only the bytes that are there.
            uint64_t bytes = std::min<uint64_t>(size, avail);
            return float(double(bytes) / byteRate);
        }
        // Chunks are padded to an even length: a body of 5 bytes moves the position by 8 + 5 + 1 =
        // 14.
        pos += 8 + size_t(size) + (size & 1);
    }
    return AudioEngine::TIME_UNKNOWN;
}

float oggDuration(const unsigned char* b, size_t n) {
    // First page: 27-byte header, segment table, then the identification packet.
    if (n < 28) return AudioEngine::TIME_UNKNOWN;
    // Byte 26 holds the number of segment table entries, one byte each, so with one segment the
    // first packet starts at byte 28.
    size_t segs = b[26];
    size_t packet = 27 + segs;
    // The 16 bytes needed are the packet type, "vorbis", a 4-byte version, the channel count and
    // the 4-byte sample rate at offset 12.
    if (packet + 16 > n || b[packet] != 1 || std::memcmp(b + packet + 1, "vorbis", 6) != 0)
        return AudioEngine::TIME_UNKNOWN;
    uint32_t rate = le32(b + packet + 12);
    if (rate == 0) return AudioEngine::TIME_UNKNOWN;
    // The last page's granule position is the sample count.
    for (size_t i = n - 27 + 1; i-- > 0;) {
        // Scanning runs backwards from the last place a whole 27-byte page header still fits, so
        // the first match is the last page.
        if (std::memcmp(b + i, "OggS", 4) != 0) continue;
        uint64_t granule = le64(b + i + 6);
        // All ones means that no packet ends on this page, so it has no sample position and an
        // earlier page must supply it.
        if (granule == ~uint64_t(0)) continue;
        // A position of 88200 at 44100 Hz gives 2 seconds.
        return float(double(granule) / rate);
    }
    return AudioEngine::TIME_UNKNOWN;
}

}  // namespace

// Picks the parser by the leading magic bytes, not by the file's extension.
float AudioEngine::durationFromBytes(const std::string& bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    if (n >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WAVE", 4) == 0) return wavDuration(b, n);
    if (n >= 4 && std::memcmp(b, "OggS", 4) == 0) return oggDuration(b, n);
    return TIME_UNKNOWN;
}

namespace {
std::mutex gInstanceMutex;
}

AudioEngine* AudioEngine::getInstance() {
    // A worker's preload may be the first user.
    AudioEngine* e = instance_.load(std::memory_order_acquire);
    // Once the engine exists callers take no lock; the acquire pairs with the release store below,
    // so they see a fully built object.
    if (e) return e;
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    // Another thread may have created the engine while this one waited for the mutex, which
    // already orders this second look.
    e = instance_.load(std::memory_order_relaxed);
    if (!e) {
        e = new AudioEngine();
        instance_.store(e, std::memory_order_release);
    }
    return e;
}

void AudioEngine::destroyInstance() {
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    delete instance_.exchange(nullptr);
}

AudioEngine::AudioEngine() : backend_(new NullAudioBackend()) {}

AudioEngine::~AudioEngine() {
    for (const Instance& i : instances_) backend_->stop(i.id);
    // The scheduled function captures this, so it has to be removed before the object is gone.
    Director::getInstance()->getScheduler()->unscheduleUpdate(this, kUpdateKey);
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend.reset(new NullAudioBackend());
    // The old device is silenced while backend_ still points to it; afterwards every live instance
    // is started again on the new one under the same id.
    for (const Instance& i : instances_) backend_->stop(i.id);
    backend_ = std::move(backend);
    for (const Instance& i : instances_) {
        backend_->start(i.id, i.path, i.loop, i.volume);
        // A start always begins audibly, so paused instances need a separate pause to match the
        // engine's state.
        if (i.paused) backend_->pause(i.id);
    }
}

void AudioEngine::ensureScheduled() {
    Scheduler* s = Director::getInstance()->getScheduler();
    // Called after each successful play; the check keeps a second update from being registered, so
    // the clocks advance once a frame.
    if (!s->isScheduled(this, kUpdateKey)) s->scheduleUpdate(this, 0, [this](float dt) { update(dt); }, kUpdateKey);
}

// The pointer goes into a vector and is valid only until an instance is added or removed.
AudioEngine::Instance* AudioEngine::find(int id) {
    for (Instance& i : instances_)
        if (i.id == id) return &i;
    return nullptr;
}

const AudioEngine::Instance* AudioEngine::find(int id) const {
    for (const Instance& i : instances_)
        if (i.id == id) return &i;
    return nullptr;
}

// Looks in the side table by file name first, then in the cache by full path, and reads the file
// only if both miss.
float AudioEngine::lengthOf(const std::string& file, const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(lengthMutex_);
        auto t = table_.find(file);
        if (t != table_.end()) return t->second;
        auto c = lengths_.find(path);
        if (c != lengths_.end()) return c->second;
    }
    std::string bytes;
    float len = TIME_UNKNOWN;
    // Reading happens outside the lock so that a slow file does not hold up other threads. Two
    // threads may read the same file at once; both then store their own result.
    if (FileUtils::getInstance()->getContents(path, bytes)) len = durationFromBytes(bytes);
    std::lock_guard<std::mutex> lock(lengthMutex_);
    // Unknown lengths are cached too, so an unreadable file is not opened again until it is
    // uncached.
    lengths_[path] = len;
    return len;
}

int AudioEngine::play2d(const std::string& file, bool loop, float volume) {
    // The voice limit is tested before the lookup to save a search that could not lead to a sound.
    if (file.empty() || static_cast<int>(instances_.size()) >= maxInstances_) return INVALID_AUDIO_ID;
    return play2d(file, FileUtils::getInstance()->fullPathForFilename(file), loop, volume);
}

int AudioEngine::play2d(const std::string& file, const std::string& path, bool loop, float volume) {
    if (file.empty() || path.empty() || static_cast<int>(instances_.size()) >= maxInstances_) return INVALID_AUDIO_ID;
    float len = lengthOf(file, path);
    int id = nextId_;
    volume = clamp01(volume);
    // The id is used up only if the back end accepts, so a refused play leaves no gap and no
    // instance.
    if (!backend_->start(id, path, loop, volume)) return INVALID_AUDIO_ID;
    // Wraps to 0 after the largest int, so an id can never turn negative and equal
    // INVALID_AUDIO_ID.
    nextId_ = nextId_ == 0x7fffffff ? 0 : nextId_ + 1;
    instances_.push_back(Instance{id, file, path, loop, volume, len, 0.0, false, nullptr});
    ensureScheduled();
    return id;
}

void AudioEngine::stop(int id) {
    for (auto it = instances_.begin(); it != instances_.end(); ++it) {
        if (it->id != id) continue;
        // Erasing the instance drops its finish callback uncalled.
        instances_.erase(it);
        backend_->stop(id);
        return;
    }
}

void AudioEngine::stopAll() {
    // The list is emptied before the back end is told, so the engine already counts no sounds
    // during those calls.
    std::vector<Instance> gone;
    gone.swap(instances_);
    for (const Instance& i : gone) backend_->stop(i.id);
}

void AudioEngine::pause(int id) {
    Instance* i = find(id);
    // Repeated pauses stop here, so the back end hears only real changes of state.
    if (!i || i->paused) return;
    i->paused = true;
    backend_->pause(id);
}

void AudioEngine::pauseAll() {
    for (Instance& i : instances_)
        if (!i.paused) {
            i.paused = true;
            backend_->pause(i.id);
        }
}

void AudioEngine::resume(int id) {
    Instance* i = find(id);
    if (!i || !i->paused) return;
    i->paused = false;
    backend_->resume(id);
}

void AudioEngine::resumeAll() {
    for (Instance& i : instances_)
        if (i.paused) {
            i.paused = false;
            backend_->resume(i.id);
        }
}

void AudioEngine::setVolume(int id, float volume) {
    Instance* i = find(id);
    if (!i) return;
    i->volume = clamp01(volume);
    backend_->setVolume(id, i->volume);
}

float AudioEngine::getVolume(int id) const {
    const Instance* i = find(id);
    return i ? i->volume : 0.f;
}

void AudioEngine::setLoop(int id, bool loop) {
    if (Instance* i = find(id)) i->loop = loop;
}

bool AudioEngine::isLoop(int id) const {
    const Instance* i = find(id);
    return i && i->loop;
}

AudioEngine::AudioState AudioEngine::getState(int id) const {
    const Instance* i = find(id);
    if (!i) return AudioState::ERROR;
    return i->paused ? AudioState::PAUSED : AudioState::PLAYING;
}

float AudioEngine::getCurrentTime(int id) const {
    const Instance* i = find(id);
    return i ? float(i->elapsed) : 0.f;
}

float AudioEngine::getDuration(int id) const {
    const Instance* i = find(id);
    return i ? i->duration : TIME_UNKNOWN;
}

float AudioEngine::getDurationOfFile(const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    // A file that cannot be found may still have a length in the side table.
    if (path.empty()) {
        std::lock_guard<std::mutex> lock(lengthMutex_);
        auto t = table_.find(file);
        return t != table_.end() ? t->second : TIME_UNKNOWN;
    }
    return lengthOf(file, path);
}

void AudioEngine::setFinishCallback(int id, FinishCallback callback) {
    if (Instance* i = find(id)) i->onFinish = std::move(callback);
}

bool AudioEngine::preload(const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) return false;
    lengthOf(file, path);
    backend_->preload(path);
    return true;
}

void AudioEngine::preload(const std::string& file, PreloadCallback callback) {
    // The work is done right here on the calling thread; only the callback is handed to the main
    // thread.
    bool ok = preload(file);
    if (callback)
        Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [callback = std::move(callback), ok]() { callback(ok); });
}

void AudioEngine::uncache(const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    {
        std::lock_guard<std::mutex> lock(lengthMutex_);
        lengths_.erase(path);
    }
    if (!path.empty()) backend_->uncache(path);
}

void AudioEngine::uncacheAll() {
    std::map<std::string, float> old;
    {
        std::lock_guard<std::mutex> lock(lengthMutex_);
        // Swapping the cache out keeps the lock short and leaves the back end calls outside it.
        old.swap(lengths_);
    }
    for (const auto& kv : old) backend_->uncache(kv.first);
}

void AudioEngine::setDurationTable(const std::map<std::string, float>& table) {
    std::lock_guard<std::mutex> lock(lengthMutex_);
    // Replaces the whole table, whereas loadDurationTable merges into it. Instances already
    // playing keep the length they started with.
    table_ = table;
}

bool AudioEngine::loadDurationTable(const std::string& file) {
    std::string text;
    if (!FileUtils::getInstance()->getContents(file, text)) return false;
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return false;
    // Entries are collected apart from the live table, so a bad file changes nothing. Values that
    // are negative or not numbers are skipped.
    std::map<std::string, float> table;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it)
        if (it->value.IsNumber() && it->value.GetDouble() >= 0)
            table[it->name.GetString()] = float(it->value.GetDouble());
    std::lock_guard<std::mutex> lock(lengthMutex_);
    for (const auto& kv : table) table_[kv.first] = kv.second;
    return true;
}

std::vector<int> AudioEngine::getAudioIds() const {
    std::vector<int> ids;
    for (const Instance& i : instances_) ids.push_back(i.id);
    return ids;
}

void AudioEngine::update(float dt) {
    // The negated test also rejects NaN, which would otherwise spoil every clock.
    if (!(dt > 0.f) || instances_.empty()) return;
    struct Ended {
        double at;  // seconds into this advance
        Instance inst;
    };
    std::vector<Ended> ended;
    for (auto it = instances_.begin(); it != instances_.end();) {
        Instance& i = *it;
        if (i.paused) {
            ++it;
            continue;
        }
        // An unknown length counts as 0: a one-shot then ends on this advance, while a loop just
        // keeps counting without wrapping.
        double len = i.duration > 0 ? i.duration : 0.0;
        double before = i.elapsed;
        i.elapsed += dt;
        if (i.loop) {
            // The remainder keeps the clock exact and copes with a dt longer than the sound:
            // length 1.5 at 1.45 plus 0.1 wraps to 0.05.
            if (len > 0 && i.elapsed >= len) i.elapsed = std::fmod(i.elapsed, len);
            ++it;
        } else if (i.elapsed >= len) {
            // Records when within this step the sound ran out: length 1.0 at 0.95 gives 0.05,
            // whatever dt is. The instance is moved out before its slot is erased.
            ended.push_back(Ended{std::max(0.0, len - before), std::move(i)});
            it = instances_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(ended.begin(), ended.end(), [](const Ended& a, const Ended& b) {
        return a.at != b.at ? a.at < b.at : a.inst.id < b.inst.id;
    });
    for (const Ended& e : ended) backend_->stop(e.inst.id);
    // Callbacks come last and work from the local list, so they may play or stop sounds without
    // disturbing the loop over instances_.
    for (Ended& e : ended)
        if (e.inst.onFinish) e.inst.onFinish(e.inst.id, e.inst.file);
}

}  // namespace engine
