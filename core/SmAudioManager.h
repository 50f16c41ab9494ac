#pragma once
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// Music and sound effects on the engine's audio engine. Honours the player's sound and music
// options, keeps both volumes in the settings store, adds the sound file extension, plays a
// sound requested many times in one frame once, and preloads in the background.
// Main thread only, except preload().
class SmAudioManager {
public:
    static SmAudioManager* getInstance();
    // Tests: stops what this manager started and forgets it.
    static void destroyInstance();

    // name + soundExt with the sound volume, when sound is on, the volume is not 0 and the name
    // is not empty; -1 otherwise (also when the engine cannot play it).
    int playSound(const std::string& name, bool loop = false);
    // The same with `name` as the full file name.
    int playSoundFast(const std::string& name, bool loop = false);
    // Queues name + soundExt for the next scan, once however often it is asked for.
    void requestSound(const std::string& name);
    // Plays every requested file once and empties the requests.
    void scan();

    void playMusic(const std::string& name, bool loop = true);
    void stopMusic();
    void preloadMusic(const std::string& name);

    void setSoundVolume(float v);
    float getSoundVolume() const { return soundVolume; }
    void setMusicVolume(float v);
    float getMusicVolume() const { return musicVolume; }

    // Where a sound file is along the engine's search paths, "" when it is not there. Each name
    // is looked up once (a missing one reported once) and remembered until the search paths
    // change: a battle asks for the same few files every frame.
    const std::string& resolveFile(const std::string& file);

    // Stops that effect and sets id to -1.
    void stopSound(int& id);
    // Drops requests and preloads and stops every effect (the music plays on).
    void stopAllSound();

    void willPreload(const std::string& name);
    void willPreload(const std::vector<std::string>& names);
    // Preloads every listed file and empties the list. Safe on a worker thread: the list is
    // taken under a lock, so a willPreload meanwhile is kept for the next preload.
    void preload();

    void pause();
    void resume();

    int size() const { return static_cast<int>(playing.size()); }
    // Voices left for new effects: the engine's maximum - size() - 1 (one is kept for music).
    int remain() const;

    const std::string& getSoundExt() const { return soundExt; }
    void setSoundExt(const std::string& ext) { soundExt = ext; }

    // Fields, as the rest of the system knows them.
    std::vector<std::string> requests;
    std::vector<std::string> preloads;  // guarded by preloadMutex
    std::vector<int> playing;
    int musicId = -1;
    std::string musicName;
    float soundVolume = 0.75f;
    float musicVolume = 0.75f;
    std::string soundExt;

    static constexpr const char* kSoundVolumeKey = "soundVolume";
    static constexpr const char* kMusicVolumeKey = "musicVolume";

private:
    SmAudioManager();
    ~SmAudioManager();
    bool soundAllowed(const std::string& name) const;
    int startEffect(const std::string& file, bool loop);
    std::string withExt(const std::string& name) const;

    std::unordered_map<std::string, std::string> resolved;  // file name -> path, "" = missing
    std::vector<std::string> resolvedFor;                   // the search paths, then the root

    std::mutex preloadMutex;
    static SmAudioManager* instance_;
};
