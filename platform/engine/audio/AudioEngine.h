#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// What actually makes noise. The engine keeps every instance's state and clock itself; a back
// end only mirrors the calls onto a device. The null back end does nothing at all.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // A new instance of `path` (a full path) starts. False refuses the play (no id is handed out).
    virtual bool start(int id, const std::string& path, bool loop, float volume) = 0;
    virtual void stop(int id) = 0;
    virtual void setVolume(int id, float volume) = 0;
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    // Warms whatever the device keeps per file. May be called from any thread.
    virtual void preload(const std::string& path) {}
    // Forgets per-file data.
    virtual void uncache(const std::string& path) {}
};

class NullAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    bool start(int, const std::string&, bool, float) override { return true; }
    void stop(int) override {}
    void setVolume(int, float) override {}
    void pause(int) override {}
    void resume(int) override {}
};

// The audio engine: sound instances with ids, volumes, pause and resume, preload and finish
// notifications. Every instance runs on game time: its clock advances with the frame loop (the
// engine schedules its own per-frame update on the Director's scheduler), never with the sound
// card. A sound therefore ends after the same frames whether or not anything is audible, and a
// battle that waits for sound lengths plays out identically on a silent machine.
//
// Lengths come, in this order, from the side table (setDurationTable / loadDurationTable), from
// the file's own header (RIFF/WAVE: data size / byte rate; Ogg Vorbis: last granule position /
// sample rate), or are unknown. A non-looping sound of unknown length ends on the next advance.
//
// Main thread only, except preload(file) and getDuration, which may run on any thread.
class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;
    enum class AudioState { ERROR = -1, INITIALIZING = 0, PLAYING = 1, PAUSED = 2 };

    using FinishCallback = std::function<void(int id, const std::string& file)>;
    using PreloadCallback = std::function<void(bool ok)>;

    static AudioEngine* getInstance();
    // Tests: stops everything, forgets lengths, callbacks and settings, back to the null back end.
    static void destroyInstance();

    // Takes ownership. Instances already playing keep running on the engine's clock.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* getBackend() const { return backend_.get(); }

    // Plays `file` (looked up through FileUtils); INVALID_AUDIO_ID when the file is missing,
    // every voice is busy or the back end refuses. Volume is clamped to 0...1.
    int play2d(const std::string& file, bool loop = false, float volume = 1.0f);
    // The same for a file its caller has already found at `path` (FileUtils::fullPathForFilename):
    // no search, for callers that remember where their files are.
    int play2d(const std::string& file, const std::string& path, bool loop, float volume);

    void stop(int id);
    void stopAll();
    void pause(int id);
    void pauseAll();
    void resume(int id);
    void resumeAll();

    void setVolume(int id, float volume);
    float getVolume(int id) const;  // 0 for unknown ids
    void setLoop(int id, bool loop);
    bool isLoop(int id) const;
    AudioState getState(int id) const;  // ERROR for unknown ids
    // Seconds played in game time (within the current loop for looping sounds).
    float getCurrentTime(int id) const;
    // Length of a playing instance, TIME_UNKNOWN when it cannot be told.
    float getDuration(int id) const;
    // Length of a file, read (and cached) without playing it. Thread-safe.
    float getDurationOfFile(const std::string& file);

    // Called once when the instance ends by itself (not on stop). The instance is already gone.
    void setFinishCallback(int id, FinishCallback callback);

    // Reads the file's length and warms the back end. Thread-safe; false when the file is missing.
    bool preload(const std::string& file);
    // The same; the callback then runs on the main thread during the next frame.
    void preload(const std::string& file, PreloadCallback callback);
    void uncache(const std::string& file);
    void uncacheAll();

    // Side table of lengths in seconds, keyed by the file name as passed to play2d.
    void setDurationTable(const std::map<std::string, float>& table);
    // Reads a JSON object {"name.ogg": seconds, ...} through FileUtils; false when missing or bad.
    bool loadDurationTable(const std::string& file);

    int getMaxAudioInstance() const { return maxInstances_; }
    void setMaxAudioInstance(int n) { maxInstances_ = n < 1 ? 1 : n; }
    int getPlayingAudioCount() const { return static_cast<int>(instances_.size()); }
    // Ids of every live instance, oldest first.
    std::vector<int> getAudioIds() const;

    // Advances every playing instance by dt seconds of game time and fires the finish callbacks
    // of those that end, in the order they end (ties: lower id first). The engine calls it every
    // frame itself; tests may call it directly.
    void update(float dt);

    // Length of a RIFF/WAVE or Ogg Vorbis byte image; TIME_UNKNOWN when it is neither or broken.
    static float durationFromBytes(const std::string& bytes);

private:
    AudioEngine();
    ~AudioEngine();
    struct Instance {
        int id;
        std::string file;
        std::string path;
        bool loop;
        float volume;
        float duration;
        double elapsed;
        bool paused;
        FinishCallback onFinish;
    };
    Instance* find(int id);
    const Instance* find(int id) const;
    void ensureScheduled();
    float lengthOf(const std::string& file, const std::string& path);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<Instance> instances_;  // oldest first
    int nextId_ = 0;
    int maxInstances_ = 24;
    mutable std::mutex lengthMutex_;
    std::map<std::string, float> lengths_;  // full path -> seconds (cache)
    std::map<std::string, float> table_;    // file name -> seconds (side table)
    static std::atomic<AudioEngine*> instance_;
};

}  // namespace engine
