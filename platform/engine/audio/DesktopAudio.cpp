// The desktop build's sound output.
#include "platform/engine/audio/DesktopAudio.h"

#ifdef BV_WITH_SDL_AUDIO

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/io/FileUtils.h"

namespace engine {

namespace {

// Interleaved stereo 16-bit samples at the device's rate.
struct Clip {
    std::vector<int16_t> samples;
};

// Read position over a byte buffer owned by someone else, used to give vorbisfile a file-like
// source. The buffer must outlive it, and pos stays between 0 and size.
struct Memory {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

size_t memRead(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    size_t want = size * count;
    size_t have = m->size - m->pos;
    size_t n = want < have ? want : have;
    std::memcpy(out, m->data + m->pos, n);
    m->pos += n;
    // Counts whole items as fread does; 0 tells the decoder that the data has ended.
    return size ? n / size : 0;
}

int memSeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m->pos) : ogg_int64_t(m->size);
    ogg_int64_t to = base + offset;
    // A target outside the buffer is refused and pos is left alone, which keeps the subtraction in
    // memRead from wrapping. Seeking to the very end is allowed.
    if (to < 0 || to > ogg_int64_t(m->size)) return -1;
    m->pos = size_t(to);
    return 0;
}

long memTell(void* source) { return long(static_cast<Memory*>(source)->pos); }

// Converts raw samples of any SDL format to the device's stereo S16 at its rate.
bool convert(SDL_AudioFormat format, int channels, int rate, const void* data, size_t bytes, int deviceRate,
             Clip& out) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format, Uint8(channels), rate, AUDIO_S16SYS, 2, deviceRate) < 0) return false;
    // SDL takes the length as an int, so the size is checked after the growth factor is applied,
    // without overflowing.
    if (bytes > size_t(INT32_MAX) / size_t(cvt.len_mult ? cvt.len_mult : 1)) return false;
    // SDL converts in place, so the buffer needs room for the largest intermediate result, not
    // just for the input.
    std::vector<Uint8> buf(bytes * size_t(cvt.len_mult ? cvt.len_mult : 1));
    std::memcpy(buf.data(), data, bytes);
    cvt.buf = buf.data();
    cvt.len = int(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return false;
    // When the formats already match nothing is converted and len_cvt is not used; the input size
    // is the output size.
    size_t outBytes = cvt.needed ? size_t(cvt.len_cvt) : bytes;
    out.samples.resize(outBytes / sizeof(int16_t));
    std::memcpy(out.samples.data(), buf.data(), out.samples.size() * sizeof(int16_t));
    return true;
}

// Plays the engine's instances through SDL. Files are decoded once into shared clips in the
// device's format, and each id gets a voice holding a clip and a read position. SDL calls mix on
// its own audio thread to sum the voices. voices_ is guarded by the device lock, clips_ by
// clipsMutex_, and decoding holds neither.
class DesktopAudioBackend : public AudioBackend {
public:
    static std::unique_ptr<AudioBackend> open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
        std::unique_ptr<DesktopAudioBackend> b(new DesktopAudioBackend());
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &DesktopAudioBackend::callback;
        want.userdata = b.get();
        // Allowing no changes makes SDL convert for the hardware if needed, so the callback always
        // gets the stereo 16-bit layout that mix expects.
        b->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &b->spec_, 0);
        if (b->device_ == 0) return nullptr;  // the destructor quits the subsystem
        // SDL opens devices paused; without this the callback would never produce sound.
        SDL_PauseAudioDevice(b->device_, 0);
        return b;
    }

    ~DesktopAudioBackend() override {
        // Closing the device ends the callbacks, so it must come before the voices they read are
        // destroyed.
        if (device_) SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* name() const override { return "sdl"; }

    bool start(int id, const std::string& path, bool loop, float volume) override {
        // Loading comes before the device lock, since decoding under it would stall the audio
        // thread.
        std::shared_ptr<Clip> clip = load(path);
        if (!clip) return false;
        SDL_LockAudioDevice(device_);
        voices_[id] = Voice{clip, 0, loop, volume, false};
        SDL_UnlockAudioDevice(device_);
        return true;
    }
    void stop(int id) override {
        SDL_LockAudioDevice(device_);
        voices_.erase(id);
        SDL_UnlockAudioDevice(device_);
    }
    void setVolume(int id, float volume) override {
        withVoice(id, [volume](Voice& v) { v.volume = volume; });
    }
    void pause(int id) override {
        withVoice(id, [](Voice& v) { v.paused = true; });
    }
    void resume(int id) override {
        withVoice(id, [](Voice& v) { v.paused = false; });
    }
    void preload(const std::string& path) override { load(path); }
    void uncache(const std::string& path) override {
        std::lock_guard<std::mutex> lock(clipsMutex_);
        clips_.erase(path);  // playing voices keep their own reference
    }

private:
    struct Voice {
        std::shared_ptr<Clip> clip;
        // Counts single samples, not stereo pairs, so one frame moves it by 2.
        size_t pos;
        bool loop;
        float volume;
        bool paused;
    };

    DesktopAudioBackend() = default;

    template <class F>
    void withVoice(int id, F f) {
        // The lock keeps the audio thread out of mix while f changes the voice. An unknown id does
        // nothing.
        SDL_LockAudioDevice(device_);
        auto it = voices_.find(id);
        if (it != voices_.end()) f(it->second);
        SDL_UnlockAudioDevice(device_);
    }

    // Returns the cached clip or decodes the file, and null if reading or decoding fails. Failures
    // are not cached, so a later call tries again.
    std::shared_ptr<Clip> load(const std::string& path) {
        {
            std::lock_guard<std::mutex> lock(clipsMutex_);
            auto it = clips_.find(path);
            if (it != clips_.end()) return it->second;
        }
        std::string bytes;
        if (!FileUtils::getInstance()->getContents(path, bytes)) return nullptr;
        auto clip = std::make_shared<Clip>();
        if (!decode(bytes, *clip)) return nullptr;
        // The mutex was free during decoding, so two threads may have decoded the same path; the
        // later one replaces the entry and both clips stay valid for their holders.
        std::lock_guard<std::mutex> lock(clipsMutex_);
        clips_[path] = clip;
        return clip;
    }

    bool decode(const std::string& bytes, Clip& clip) const {
        // Ogg data is recognised by its magic bytes; everything else is tried as WAV.
        if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return decodeOgg(bytes, clip);
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        if (!rw) return false;
        SDL_AudioSpec wavFormat;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        // The 1 makes SDL close rw itself, on failure as well, so there is nothing to free on this
        // return.
        if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &buf, &len)) return false;
        bool ok = convert(wavFormat.format, wavFormat.channels, wavFormat.freq, buf, len, spec_.freq, clip);
        SDL_FreeWAV(buf);
        return ok;
    }

    bool decodeOgg(const std::string& bytes, Clip& clip) const {
        Memory mem{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
        // There is no close function because the bytes belong to the caller.
        ov_callbacks cb{memRead, memSeek, nullptr, memTell};
        OggVorbis_File vf;
        if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) != 0) return false;
        vorbis_info* info = ov_info(&vf, -1);
        std::vector<char> pcm;
        char chunk[8192];
        int section = 0;
        bool ok = info != nullptr;
        // Sounds are short effects and music; a cap keeps a hostile file from eating memory.
        const size_t kMaxBytes = size_t(256) << 20;
        while (ok) {
            // Asks for signed 16-bit samples in the machine's own byte order, which is what
            // AUDIO_S16SYS means in the conversion below. One call may return less than a full
            // chunk.
            long n = ov_read(&vf, chunk, sizeof chunk, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
            if (n == 0) break;
            // Going over the cap arrives here with a positive n, which is not OV_HOLE, so the
            // whole file is refused and not cut short.
            if (n < 0 || pcm.size() + size_t(n) > kMaxBytes) {
                ok = n == OV_HOLE;  // a hole is a recoverable gap
                if (ok) continue;
                break;
            }
            pcm.insert(pcm.end(), chunk, chunk + n);
        }
        if (ok) ok = convert(AUDIO_S16SYS, info->channels, int(info->rate), pcm.data(), pcm.size(), spec_.freq, clip);
        ov_clear(&vf);
        return ok;
    }

    static void callback(void* self, Uint8* stream, int len) {
        // SDL gives the length in bytes and mix wants 16-bit samples: 1024 stereo frames are 4096
        // bytes, or 2048 samples.
        static_cast<DesktopAudioBackend*>(self)->mix(reinterpret_cast<int16_t*>(stream), size_t(len) / 2);
    }

    // Runs with the device lock held by SDL, so it may walk voices_ without locking. Every output
    // sample is written, which gives silence when nothing plays.
    void mix(int16_t* out, size_t count) {
        // Sums are kept in 32 bits so that loud voices can exceed the 16-bit range and be clamped
        // once at the end: 30000 + 10000 becomes 32767.
        std::vector<int32_t> acc(count, 0);
        for (auto it = voices_.begin(); it != voices_.end();) {
            Voice& v = it->second;
            const std::vector<int16_t>& s = v.clip->samples;
            // An empty clip is skipped because a looping one would read past its end right after
            // the rewind.
            if (!v.paused && !s.empty()) {
                for (size_t i = 0; i < count; ++i) {
                    // A loop rewinds in the middle of the buffer, so no gap is heard; a one-shot
                    // leaves the rest of its share silent.
                    if (v.pos >= s.size()) {
                        if (!v.loop) break;
                        v.pos = 0;
                    }
                    acc[i] += int32_t(float(s[v.pos++]) * v.volume);
                }
            }
            // A finished one-shot stays silent until the engine stops it on its own clock.
            ++it;
        }
        for (size_t i = 0; i < count; ++i)
            out[i] = int16_t(acc[i] > 32767 ? 32767 : acc[i] < -32768 ? -32768 : acc[i]);
    }

    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    std::map<int, Voice> voices_;  // touched under the device lock
    std::mutex clipsMutex_;
    std::map<std::string, std::shared_ptr<Clip>> clips_;
};

}  // namespace

// Null when the audio subsystem or the device cannot be opened; AudioEngine::setBackend turns that
// into the null back end.
std::unique_ptr<AudioBackend> createDesktopAudioBackend() { return DesktopAudioBackend::open(); }

}  // namespace engine

#else

namespace engine {
// Without SDL audio there is no device, and callers get the same null as when opening one fails.
std::unique_ptr<AudioBackend> createDesktopAudioBackend() { return nullptr; }
}  // namespace engine

#endif
