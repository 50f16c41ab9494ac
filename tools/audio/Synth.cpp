// Sounds from small recipes.
#include "tools/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Obj.h"
#include "tools/ContentCompiler.h"

namespace content {

namespace {

// Makes mono samples from recipes by summing layers into one growing buffer. synthSound adds the
// listed layers as they are, while synthMusic treats each voice as a pattern layer and copies it
// for every note. Both validate through readLayer, whose ranges addLayer relies on, and finish
// with normalise, so layer volumes matter only relative to each other. Noise is seeded from
// positions in the recipe, which makes the output repeatable.
constexpr double kTwoPi = 6.283185307179586;
// Bounds the buffer as well: 30 s at 22050 Hz is 661500 samples.
constexpr double kMaxSeconds = 30;

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// Leaves `w` unchanged when the name is unknown.
bool waveOf(const std::string& name, Wave& w) {
    static const std::pair<const char*, Wave> kNames[] = {
        {"sine", Wave::Sine}, {"square", Wave::Square}, {"saw", Wave::Saw}, {"triangle", Wave::Triangle}, {"noise", Wave::Noise}};
    for (const auto& [n, v] : kNames)
        if (name == n) {
            w = v;
            return true;
        }
    return false;
}

// One oscillator or noise source, swept exponentially from `from` to `to` Hz over `length`.
struct Layer {
    Wave wave = Wave::Sine;
    double start = 0, length = 0.2, attack = 0.005, from = 440, to = 440, volume = 0.5;
    uint32_t seed = 1;
};

// Adds to what is already in `out` and lengthens it with silence where needed, so layers may
// overlap and come in any order.
void addLayer(std::vector<float>& out, const Layer& l, int rate) {
    const int first = static_cast<int>(l.start * rate), count = static_cast<int>(l.length * rate);
    // A length shorter than one sample rounds down to nothing.
    if (count <= 0) return;
    if (out.size() < size_t(first + count)) out.resize(size_t(first + count), 0.0f);
    double phase = 0, low = 0;
    uint32_t noise = l.seed * 2654435761u + 1;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / count;
        // Equal times give equal pitch ratios: from 400 to 100 Hz, the middle is at 200. Both ends
        // must be above zero.
        const double freq = l.from * std::pow(l.to / l.from, t);
        // Phase counts cycles and is summed sample by sample, so a changing pitch causes no jump
        // in the wave. Only the fraction is kept.
        phase += freq / rate;
        phase -= std::floor(phase);
        double v = 0;
        switch (l.wave) {
            case Wave::Sine: v = std::sin(kTwoPi * phase); break;
            case Wave::Square: v = phase < 0.5 ? 0.7 : -0.7; break;
            case Wave::Saw: v = 2 * phase - 1; break;
            // Climbs from -1 at phase 0 through 0 at 0.25 to 1 at 0.5, then falls back.
            case Wave::Triangle: v = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; break;
            case Wave::Noise: {
                noise = noise * 1664525u + 1013904223u;
                // Uses the upper 24 bits, since the low bits of such a generator repeat after
                // short periods. The result runs from -1 to just under 1.
                double white = double(noise >> 8) / double(1u << 24) * 2 - 1;
                // A one-pole low-pass at the swept pitch: high for hiss, low for rumble.
                double k = 1 - std::exp(-kTwoPi * freq / rate);
                // k is the share of the way moved towards each new value: 1000 Hz at a rate of
                // 22050 gives about 0.25.
                low += k * (white - low);
                v = low * 1.6;
                break;
            }
        }
        const double seconds = double(i) / rate;
        // A quick rise, then a fall that reaches silence at the layer's end.
        double env = seconds < l.attack ? seconds / l.attack : 1.0;
        // The fall is squared, so half way through the layer a quarter of the level is left. An
        // attack longer than the layer never reaches full level.
        env *= (1 - t) * (1 - t);
        out[size_t(first + i)] += static_cast<float>(v * env * l.volume);
    }
}

// A value of another type, such as the string "440", counts as absent and gives the fallback
// without an error.
double number(const Obj* o, const char* key, double fallback) {
    const Obj* v = o ? o->at(key) : nullptr;
    return v && (v->is(Obj::Int) || v->is(Obj::Int64) || v->is(Obj::Double)) ? v->getDouble() : fallback;
}

bool readLayer(const Obj* o, Layer& l, const std::string& key, Report& report) {
    if (!o || !o->is(Obj::Map)) {
        report.error(key, "a layer is a map");
        return false;
    }
    if (!waveOf(o->getString("wave", "sine"), l.wave)) {
        report.error(childKey(key, "wave"), "must be sine, square, saw, triangle or noise");
        return false;
    }
    l.start = number(o, "start", 0);
    l.length = number(o, "length", 0.2);
    // The floor keeps a short ramp from silence even for a zero or negative attack; a sudden start
    // would be heard as a click.
    l.attack = std::max(0.0005, number(o, "attack", 0.005));
    l.from = number(o, "from", 440);
    // Without "to" the pitch stays constant.
    l.to = number(o, "to", l.from);
    l.volume = number(o, "volume", 0.5);
    // The test is a negated "all in range", so a NaN, which fails every comparison, is refused as
    // well.
    if (!(l.start >= 0 && l.length > 0 && l.start + l.length <= kMaxSeconds && l.from >= 10 && l.from <= 20000 && l.to >= 10 &&
          l.to <= 20000 && l.volume >= 0 && l.volume <= 1)) {
        report.error(key, "start + length within 30 s, pitches 10 to 20000 Hz, volume 0 to 1");
        return false;
    }
    return true;
}

void normalise(std::vector<float>& s, double peak) {
    float top = 0;
    for (float v : s) top = std::max(top, std::fabs(v));
    // Silence has no peak to scale by and is left alone.
    if (top <= 0) return;
    const float k = static_cast<float>(peak / top);
    for (float& v : s) v *= k;
}

// "C4", "A#3", "Eb5" -> Hz; false for anything else.
bool noteHz(const std::string& n, double& hz) {
    // Octave numbers change at C, so A and B sit at the top of their octave.
    static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (n.size() < 2 || n[0] < 'A' || n[0] > 'G') return false;
    int semi = kSemis[n[0] - 'A'];
    size_t i = 1;
    if (n[i] == '#') ++semi, ++i;
    else if (n[i] == 'b') --semi, ++i;
    // Exactly one character, the octave digit, may remain after the optional sign.
    if (i + 1 != n.size() || n[i] < '0' || n[i] > '8') return false;
    // A4 gives 12 * 5 + 9 = 69, which is 440 Hz; C4 gives 60, about 261.6 Hz. Cb4 gives 59, the
    // same as B3.
    int midi = 12 * (n[i] - '0' + 1) + semi;
    hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

}  // namespace

// A faulty layer is reported and left out while the rest still sound. The recipe's "volume" is the
// peak of the finished mix.
std::vector<float> synthSound(const Obj& recipe, int rate, const std::string& key, Report& report) {
    std::vector<float> out;
    const Obj* layers = recipe.at("layers");
    if (!layers || !layers->is(Obj::Array) || layers->size() == 0) {
        report.error(childKey(key, "layers"), "a sound needs a list of layers");
        return out;
    }
    for (int i = 0; i < layers->size(); ++i) {
        Layer l;
        // The index gives each layer of a sound its own noise, so two noise layers do not simply
        // double each other.
        l.seed = static_cast<uint32_t>(i + 1) * 7919u + static_cast<uint32_t>(key.size());
        if (readLayer(layers->at(i), l, childKey(childKey(key, "layers"), i), report)) addLayer(out, l, rate);
    }
    normalise(out, number(&recipe, "volume", 0.35));
    return out;
}

// Notes are tokens split at spaces, one step each. A faulty voice is skipped, but a faulty note
// gives up the whole piece.
std::vector<float> synthMusic(const Obj& recipe, int rate, const std::string& key, Report& report) {
    std::vector<float> out;
    const double tempo = number(&recipe, "tempo", 100);  // beats per minute; a step is an eighth
    const Obj* voices = recipe.at("voices");
    if (!voices || !voices->is(Obj::Array) || voices->size() == 0 || tempo < 30 || tempo > 300) {
        report.error(key, "a music loop needs a tempo of 30 to 300 and a list of voices");
        return out;
    }
    // Half a beat in seconds: a tempo of 120 gives 0.25.
    const double step = 30.0 / tempo;
    size_t loop = 0;
    for (int v = 0; v < voices->size(); ++v) {
        const Obj* voice = voices->at(v);
        const std::string vkey = childKey(childKey(key, "voices"), v);
        // The voice may be null here; readLayer rejects that just below.
        std::string notes = voice ? voice->getString("notes", "") : "";
        Layer l;
        if (!readLayer(voice, l, vkey, report)) continue;
        const double hold = number(voice, "hold", 1);  // steps a note sounds
        size_t at = 0;
        int index = 0;
        while (at < notes.size()) {
            size_t end = notes.find(' ', at);
            if (end == std::string::npos) end = notes.size();
            std::string n = notes.substr(at, end - at);
            at = end + 1;
            // Doubled spaces produce empty tokens, which take no step.
            if (n.empty()) continue;
            if (n != ".") {
                double hz = 0;
                if (!noteHz(n, hz)) {
                    report.error(childKey(vkey, "notes"), "\"" + n + "\" is not a note (C4, A#3, Eb5) or a rest (.)");
                    return {};
                }
                // The voice's own start and length are replaced, though readLayer still checks
                // them. A hold above 1 lets a note ring into the following steps.
                Layer note = l;
                note.start = index * step;
                note.length = hold * step;
                if (note.wave != Wave::Noise) note.from = note.to = hz;  // noise keeps its colour
                note.seed = static_cast<uint32_t>(v * 1000 + index + 1);
                // Ends this voice early; its length then counts only the steps before this note.
                if (note.start + note.length > kMaxSeconds) break;
                addLayer(out, note, rate);
            }
            // Rests advance the time too.
            ++index;
        }
        // 16 steps of 0.25 s at 22050 Hz make 88200 samples.
        loop = std::max(loop, size_t(index * step * rate));
    }
    // The loop is as long as its longest voice's steps, so it repeats without a gap.
    out.resize(loop, 0.0f);
    // Runs after the resize has cut tails ringing past the loop's end, so the peak is taken from
    // what is kept.
    normalise(out, number(&recipe, "volume", 0.25));
    return out;
}

}  // namespace content
