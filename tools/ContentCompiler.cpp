// The content compiler.
#include "tools/ContentCompiler.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "core/EntryCrypto.h"
#include "core/EntryFiles.h"
#include "core/Obj.h"
#include "core/SmBuffer.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/base/Rand48.h"
#include "tools/LevelCompiler.h"
#include "tools/RequiredAssets.h"
#include "tools/audio/SoundCompiler.h"
#include "tools/art/ArtCompiler.h"
#include "tools/LevelRecord.h"
#include "tests/support/JpegEncode.h"

namespace fs = std::filesystem;

namespace content {

// Compiles a content folder into the assets the game reads, driven by compileAll. A container
// source goes from text through parseSource and fromJson into an Obj tree, then through the
// matching validators, and is encrypted and written only if its Report is still empty. Levels,
// pictures, raw files and sounds have steps of their own, and their messages end up in the shared
// log. Two process-wide tables link the steps: the validator registry, which must be filled before
// compileAll runs, and the set of generated asset names, which later steps query.
void Report::error(const std::string& key, const std::string& message) {
    errors_.push_back(file_ + ": key \"" + (key.empty() ? "(root)" : key) + "\": " + message);
}

std::string childKey(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}
std::string childKey(const std::string& parent, int index) { return parent + "[" + std::to_string(index) + "]"; }

// Converts depth first and does not stop at the first refused child: siblings are still visited,
// so one run lists the errors of the whole tree. The result is false if anything below was
// refused, and `out` then holds only the children that passed, so callers must not use it. The
// root has depth 0, which makes a value at depth kMaxDepth the deepest one accepted.
bool fromJson(const rapidjson::Value& json, Obj& out, const std::string& key, Report& report, int depth) {
    out.clear();
    if (depth > Obj::kMaxDepth) {
        report.error(key, "nested deeper than " + std::to_string(Obj::kMaxDepth) + " levels");
        return false;
    }
    if (json.IsNull()) {
        report.error(key, "null is not allowed (the game's reader drops it)");
        return false;
    }
    if (json.IsBool()) {
        out = Obj(json.GetBool() ? 1 : 0);
        return true;
    }
    if (json.IsNumber()) {
        // The tests go from narrow to wide because RapidJSON's IsInt64 is also true for small
        // integers. 3000000000 fails IsInt and becomes an Int64; 9007199254740993, which is 2^53 +
        // 1, is refused as inexact. IsUint64 is reached only by values above the signed 64-bit
        // range.
        if (json.IsInt()) {
            out = Obj(json.GetInt());
        } else if (json.IsInt64()) {
            long long v = json.GetInt64();
            const long long exact = 1LL << 53;
            if (v > exact || v < -exact) {
                report.error(key, "integer " + std::to_string(v) + " cannot be held exactly");
                return false;
            }
            out = Obj(v);
        } else if (json.IsUint64()) {
            report.error(key, "integer too large");
            return false;
        } else {
            out = Obj(json.GetDouble());
        }
        return true;
    }
    if (json.IsString()) {
        // The limit counts bytes, not characters, so text with multi-byte UTF-8 characters reaches
        // it sooner. The explicit length below keeps text after an embedded zero byte.
        if (json.GetStringLength() > static_cast<unsigned>(SmBuffer::kMaxText)) {
            report.error(key, "text of " + std::to_string(json.GetStringLength()) + " bytes is over the " +
                                  std::to_string(SmBuffer::kMaxText) + "-byte limit");
            return false;
        }
        out = Obj(std::string(json.GetString(), json.GetStringLength()));
        return true;
    }
    if (json.IsArray()) {
        if (json.Size() > static_cast<unsigned>(SmBuffer::kMaxCount)) {
            report.error(key, std::to_string(json.Size()) + " entries is over the " + std::to_string(SmBuffer::kMaxCount) +
                                  "-entry limit");
            return false;
        }
        out = Obj(Obj::Array);
        bool ok = true;
        for (unsigned i = 0; i < json.Size(); ++i) {
            // The child is released on both paths, whether it was added or refused, and is not
            // touched afterwards. Returning early between here and the release would leak it.
            Obj* child = new Obj(Obj::Null);
            if (fromJson(json[i], *child, childKey(key, static_cast<int>(i)), report, depth + 1))
                out.add(child);
            else
                ok = false;
            child->release();
        }
        return ok;
    }
    // An object: a directive, or a map.
    if (json.MemberCount() == 1 && std::string(json.MemberBegin()->name.GetString()) == "$base64") {
        // Only an object whose single key is "$base64" is a directive; with a second key beside
        // it, the same object is converted as an ordinary map. The size check comes after encoding
        // because Base64 turns three bytes into four characters, so a text under the limit can
        // still end up over it.
        const rapidjson::Value& v = json.MemberBegin()->value;
        if (!v.IsString()) {
            report.error(childKey(key, "$base64"), "must be a text");
            return false;
        }
        std::string encoded = entry::encodeBase64(std::string(v.GetString(), v.GetStringLength()));
        if (encoded.size() > static_cast<size_t>(SmBuffer::kMaxText)) {
            report.error(key, "Base64 text is over the " + std::to_string(SmBuffer::kMaxText) + "-byte limit");
            return false;
        }
        out = Obj(encoded);
        return true;
    }
    if (json.MemberCount() > static_cast<unsigned>(SmBuffer::kMaxCount)) {
        report.error(key, std::to_string(json.MemberCount()) + " keys is over the " + std::to_string(SmBuffer::kMaxCount) +
                              "-entry limit");
        return false;
    }
    out = Obj(Obj::Map);
    bool ok = true;
    for (auto it = json.MemberBegin(); it != json.MemberEnd(); ++it) {
        std::string name(it->name.GetString(), it->name.GetStringLength());
        std::string sub = childKey(key, name);
        if (name.size() > static_cast<size_t>(SmBuffer::kMaxText)) {
            report.error(key, "a key is over the " + std::to_string(SmBuffer::kMaxText) + "-byte limit");
            ok = false;
            continue;
        }
        // RapidJSON keeps repeated members, so a duplicate reaches this loop. The first value
        // stays in the map and the repeat makes the conversion fail.
        if (out.contain(name)) {
            report.error(sub, "key given twice");
            ok = false;
            continue;
        }
        Obj* child = new Obj(Obj::Null);
        if (fromJson(it->value, *child, sub, report, depth + 1))
            out.add(name, child);
        else
            ok = false;
        child->release();
    }
    return ok;
}

bool parseSource(const std::string& text, Obj& out, Report& report) {
    rapidjson::Document doc;
    // The iterative flag keeps RapidJSON from recursing on nested input, so a very deep source
    // cannot exhaust the stack here; fromJson recurses, but stops at its own depth limit.
    doc.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError()) {
        report.error("", std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) + " at byte " +
                             std::to_string(doc.GetErrorOffset()));
        return false;
    }
    if (!doc.IsObject() && !doc.IsArray()) {
        report.error("", "the root must be an object or an array");
        return false;
    }
    return fromJson(doc, out, "", report);
}

namespace {
// A function-local static is built on first use, so validators can be registered from static
// initialisers in other source files, whatever order those run in.
std::vector<std::pair<std::string, Validator>>& registry() {
    static std::vector<std::pair<std::string, Validator>> validators;
    return validators;
}

bool matches(const std::string& pattern, const std::string& asset) {
    if (!pattern.empty() && pattern.back() == '*') return asset.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == asset;
}

// A fixed key wins over everything, then the clock, then the seed mixed with the asset name. With
// seed 1, the asset "ab" gives 1 * 131 + 97 = 228, then 228 * 131 + 98 = 29966. Overflow wraps,
// which is well defined for unsigned values. Equal options and names give equal keys, and without
// that writeIfChanged would find different bytes on each run.
std::string drawKey(const Options& o, const std::string& asset) {
    if (!o.key.empty()) return o.key;
    unsigned long long seed = o.seed;
    if (o.randomKey) {
        seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    } else {
        for (unsigned char c : asset) seed = seed * 131 + c;  // each asset its own key
    }
    engine::Rand48 rng(seed);
    std::string key;
    // A length of zero or less is raised to 1, so the drawn key is never empty.
    int n = o.keyLength < 1 ? 1 : o.keyLength;
    for (int i = 0; i < n; ++i) key += static_cast<char>(32 + rng.nextLong() % 95);
    return key;
}

// Paths are made absolute for the engine's file layer, which would otherwise search for a
// relative file to read and put a relative file to write under the game's writable directory.
bool readText(const fs::path& p, std::string& out);
}  // namespace

bool readSourceFile(const std::string& path, std::string& out) { return readText(fs::path(path), out); }

// Unlike writeIfChanged, this writes even when the bytes are the same. The path is made absolute
// first so that parent_path names a real folder even for a bare file name.
bool writeSourceFile(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    if (ec) return false;
    fs::create_directories(abs.parent_path(), ec);
    return entry::writeFile(abs.string(), bytes.data(), static_cast<int>(bytes.size()));
}

namespace {
// Holds asset paths relative to the output folder, with forward slashes. Lookups are exact and
// case-sensitive, so callers must note a name in just the form it will be asked for.
std::set<std::string>& generated() {
    static std::set<std::string> files;
    return files;
}
}  // namespace

// Only the space character is dropped; tabs, hyphens and digits stay. The cast to unsigned char
// matters because tolower is undefined for negative values.
std::string unitKey(const std::string& nameID) {
    std::string key;
    for (char c : nameID)
        if (c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

void noteGenerated(const std::string& asset) { generated().insert(asset); }
bool isGenerated(const std::string& asset) { return generated().count(asset) != 0; }

namespace {
bool readText(const fs::path& p, std::string& out) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    return !ec && engine::FileUtils::getInstance()->getContents(abs.string(), out);
}

// Writes only when the bytes differ, so an unchanged asset keeps its time stamp.
bool writeIfChanged(const fs::path& p, const std::string& bytes) {
    // An existing file that cannot be read counts as different and is written again. Skipping the
    // write returns true as well, so callers cannot tell the two cases apart.
    std::string old;
    if (fs::exists(p) && readText(p, old) && old == bytes) return true;
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    return !ec && entry::writeFile(abs.string(), bytes.data(), static_cast<int>(bytes.size()));
}

// Directory iteration has no guaranteed order, so the list is sorted; the order of level records
// in "map.dat" and of log lines depends on it. A missing folder gives an empty list, which makes
// source folders optional.
std::vector<fs::path> filesUnder(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (it->is_regular_file()) out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Empty data counts as a failure, so an encoder that produced nothing is reported instead of
// leaving an empty picture behind.
bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    const fs::path p(path);
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    return !bytes.empty() && writeIfChanged(p, std::string(bytes.begin(), bytes.end()));
}

namespace {

// The level's background shrunk by whole boxes of pixels (averaged), as the difficulty choice
// shows it: "maps/<name>_thumb.jpg".
std::vector<unsigned char> levelThumbnail(const Canvas& background) {
    // A 960 x 480 background becomes 240 x 120. Up to three leftover columns or rows at the right
    // and bottom are dropped when a side does not divide by 4, and a side under 4 pixels still
    // yields one.
    constexpr int kBox = 4;
    const int w = std::max(1, background.width() / kBox), h = std::max(1, background.height() / kBox);
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum[4] = {0, 0, 0, 0}, n = 0;
            for (int dy = 0; dy < kBox; ++dy)
                for (int dx = 0; dx < kBox; ++dx) {
                    const int sx = x * kBox + dx, sy = y * kBox + dy;
                    // This skip takes effect only when a side is under 4 pixels. A 3 x 3 picture
                    // then averages 9 samples, which is why the divisor is the counted n and not
                    // 16.
                    if (sx >= background.width() || sy >= background.height()) continue;
                    const Colour c = background.get(sx, sy);
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a, ++n;
                }
            for (int k = 0; k < 4; ++k) rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(k)] = uint8_t(n ? sum[k] / n : 0);
        }
    return encodeJpeg(rgba.data(), w, h, 85);
}

// Every level source in name order becomes one record of "map.dat"; the list is written only
// when every level compiles.
bool compileLevels(const Options& o, const fs::path& levels, const fs::path& out, Obj& list, std::vector<std::string>& log) {
    const fs::path src(o.sourceDir);
    // Problems shared by all levels go into this report and end the step before any level is read,
    // so they are not repeated for each one.
    Report setup(levels.string());
    if (fs::exists(src / "containers" / "map.dat.json"))
        setup.error("", "the level list comes from both levels/ and containers/map.dat.json");
    UnitCatalogue units;
    std::string unitsSource = o.unitsSource.empty() ? (src / "containers" / "config.dat.json").string() : o.unitsSource;
    if (setup.ok()) loadUnitCatalogue(unitsSource, units, setup);
    if (!setup.ok()) {
        for (const auto& e : setup.errors()) log.push_back(e);
        return false;
    }
    bool ok = true;
    for (const fs::path& p : filesUnder(levels)) {
        // filesUnder also descends into subfolders, so the parent test keeps just the files
        // directly in levels/. The grid texts are skipped here because compileLevel reads them
        // with their JSON.
        if (p.extension() != ".json" || p.parent_path() != levels) continue;
        Report report(p.string());
        // Owns its record and is destroyed at the end of each pass, so the list needs its own hold
        // on the record it is given below.
        CompiledLevel level;
        if (compileLevel(p.string(), "maps", units, level, report)) {
            const fs::path maps = out / "maps";
            const Canvas background = backgroundPicture(level.grid, o.seed);
            if (!writeBytes(maps / (level.name + ".png"), background.png()) ||
                !writeBytes(maps / (level.name + "_thumb.jpg"), levelThumbnail(background)) ||
                !writeBytes(maps / (level.name + "_collision.png"), collisionPicture(level.grid).png()))
                report.error("", "cannot write its pictures under " + maps.string());
            noteGenerated("maps/" + level.name + ".png");
            noteGenerated("maps/" + level.name + "_thumb.jpg");
            noteGenerated("maps/" + level.name + "_collision.png");
        }
        if (!report.ok()) {
            ok = false;
            for (const auto& e : report.errors()) log.push_back(e);
            continue;
        }
        list.add(level.record);
        log.push_back("level " + level.name + " <- " + p.string());
    }
    // Pictures of the levels that compiled are already on disk by now; only "map.dat" is held
    // back.
    if (!ok) return false;
    std::string bytes;
    if (!entry::encryptContainer(&list, drawKey(o, "map.dat"), bytes) || !writeIfChanged(out / "map.dat", bytes)) {
        log.push_back(levels.string() + ": cannot write " + (out / "map.dat").string());
        return false;
    }
    noteGenerated("map.dat");
    log.push_back("container map.dat <- " + std::to_string(list.size()) + " levels");
    return true;
}

void writeValue(rapidjson::PrettyWriter<rapidjson::StringBuffer>& w, const Obj* v) {
    if (!v) {
        w.Null();
        return;
    }
    switch (v->getObjType()) {
        case Obj::Map: {
            // Sorting makes the output independent of the order getMap yields, so equal values
            // give equal text and two dumps can be compared line by line.
            std::vector<std::string> keys;
            for (const auto& kv : v->getMap()) keys.push_back(kv.first);
            std::sort(keys.begin(), keys.end());
            w.StartObject();
            for (const auto& k : keys) {
                w.Key(k.c_str(), static_cast<rapidjson::SizeType>(k.size()));
                writeValue(w, v->at(k));
            }
            w.EndObject();
            break;
        }
        case Obj::Array:
            w.StartArray();
            for (const Obj* c : v->getArray()) writeValue(w, c);
            w.EndArray();
            break;
        case Obj::String: w.String(v->getStringRef().c_str(), static_cast<rapidjson::SizeType>(v->getStringRef().size())); break;
        case Obj::Int: w.Int(v->getInt()); break;
        case Obj::Int64: w.Int64(v->getInt64()); break;
        case Obj::Double: w.Double(v->getDouble()); break;
        default: w.Null(); break;
    }
}
}  // namespace

// The constant true lets a registration serve as the initialiser of a namespace-scope variable.
bool registerValidator(const std::string& pattern, Validator validator) {
    registry().emplace_back(pattern, std::move(validator));
    return true;
}

// Matching validators run in the order they were registered and share one report; a later one runs
// even if an earlier one found errors. An asset without a match passes unchecked.
void validate(const std::string& asset, const Obj& root, Report& report) {
    for (const auto& entry : registry())
        if (matches(entry.first, asset)) entry.second(root, report);
}

bool compileAll(const Options& o, std::vector<std::string>& log) {
    bool ok = true;
    const fs::path src(o.sourceDir), out(o.outputDir);
    std::error_code ec;
    fs::create_directories(out, ec);
    // Levels and pictures first: validators of the containers look for the pictures drawn.
    const fs::path levels = src / "levels";
    Obj levelList(Obj::Array);
    if (fs::is_directory(levels)) ok = compileLevels(o, levels, out, levelList, log) && ok;
    // The call stands before "&& ok" so that it runs even after an earlier failure; swapped round,
    // the first error would hide those of later steps. The level list is an empty array when there
    // is no levels folder.
    ok = compileArt(o, &levelList, log) && ok;
    const fs::path containers = src / "containers";
    for (const fs::path& p : filesUnder(containers)) {
        if (p.extension() != ".json") continue;
        // Only the last extension goes, so "config.dat.json" becomes "config.dat". generic_string
        // gives forward slashes on every platform, as validator patterns and generated names
        // expect.
        std::string asset = fs::relative(p, containers).replace_extension("").generic_string();
        Report report(p.string());
        std::string text;
        Obj root(Obj::Map);
        if (!readText(p, text)) {
            report.error("", "cannot be read");
        } else if (parseSource(text, root, report)) {
            validate(asset, root, report);
        }
        std::string bytes;
        // Each step checks the report again, so a parse or validator error prevents both
        // encryption and writing, and a file from an earlier run stays as it was.
        if (report.ok() && !entry::encryptContainer(&root, drawKey(o, asset), bytes))
            report.error("", "does not fit the binary format");
        if (report.ok() && !writeIfChanged(out / asset, bytes)) report.error("", "cannot write " + (out / asset).string());
        if (!report.ok()) {
            ok = false;
            for (const auto& e : report.errors()) log.push_back(e);
            continue;
        }
        noteGenerated(asset);
        log.push_back("container " + asset + " <- " + p.string());
    }
    const fs::path raw = src / "raw";
    for (const fs::path& p : filesUnder(raw)) {
        fs::path rel = fs::relative(p, raw);
        std::string bytes;
        if (!readText(p, bytes) || !writeIfChanged(out / rel, bytes)) {
            log.push_back(p.string() + ": cannot be copied to " + (out / rel).string());
            ok = false;
            continue;
        }
        noteGenerated(rel.generic_string());
        log.push_back("raw " + rel.generic_string());
    }
    // Sounds have to be finished before the check below, which counts only names already noted as
    // generated. That check is skipped after any failure, since a refused source would show up
    // again as missing files.
    ok = compileSounds(o, log) && ok;
    // The content check: a full content (with its list of names the code asks for) must hold
    // every picture, sound and sheet the game asks for.
    if (ok && fs::exists(src / "required.json")) ok = checkRequiredAssets(o, log);
    return ok;
}

std::string toPrettyJson(const Obj& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    writeValue(w, &value);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace content
