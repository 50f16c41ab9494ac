#pragma once
#include <functional>
#include <string>
#include <vector>

#include <rapidjson/fwd.h>

class Obj;

// The content compiler: readable JSON sources under content/ become the assets the game reads.
//   content/containers/<NAME>.json  -> the scrambled container asset <NAME>
//                                      (subfolders are kept: containers/a/b.json -> a/b)
//   content/raw/<path>              -> copied to <path> unchanged
//   content/levels/<name>.json+.txt -> one record of the level list "map.dat" (in name order) and
//                                      the pictures maps/<name>.png, maps/<name>_collision.png
//   content/art/*.json              -> placeholder pictures (tools/art)
// Every container source is converted with the binary format's limits checked, then handed to
// the validator registered for its asset name, if any.
namespace content {

// Collects what is wrong with one source; each message names the file and the key.
class Report {
public:
    explicit Report(std::string file) : file_(std::move(file)) {}
    void error(const std::string& key, const std::string& message);
    // Takes over the messages of a report on another file.
    void append(const Report& other) { errors_.insert(errors_.end(), other.errors_.begin(), other.errors_.end()); }
    bool ok() const { return errors_.empty(); }
    const std::vector<std::string>& errors() const { return errors_; }
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::vector<std::string> errors_;
};

// Key paths as messages show them: map keys joined with ".", array positions in brackets.
std::string childKey(const std::string& parent, const std::string& key);
std::string childKey(const std::string& parent, int index);

// JSON value -> Obj. Integers within 32 bits become Int, larger ones Int64, other numbers
// Double, true/false Int 1/0. {"$base64": "text"} becomes the Base64 of the text. Refused:
// null (the binary reader drops it, which would shift every later index), more than 32767
// children, texts or keys over 65535 bytes, integers a double cannot hold exactly, nesting
// deeper than the reader allows.
bool fromJson(const rapidjson::Value& json, Obj& out, const std::string& key, Report& report, int depth = 0);
// Reads a whole source file (a relative path is the working directory's).
bool readSourceFile(const std::string& path, std::string& out);
// Writes a whole file, making its folder.
bool writeSourceFile(const std::string& path, const std::string& bytes);
// Files drawn by the art and level steps of this run (asset paths, "goblin.png"), so that
// validators can tell a picture that will exist from a missing one.
void noteGenerated(const std::string& asset);
bool isGenerated(const std::string& asset);
// A unit's asset name ("Archer Tower" -> "archertower"), as the game derives it from "nameID".
std::string unitKey(const std::string& nameID);
// Parses a source text (comments allowed) and converts it; false with the reasons in report.
bool parseSource(const std::string& text, Obj& out, Report& report);

// One validator per asset kind: it reads the converted tree and reports what breaks the
// rules the game relies on.
using Validator = std::function<void(const Obj& root, Report& report)>;
// `pattern` is an asset name, or a prefix ending in "*" ("skeletons/*").
bool registerValidator(const std::string& pattern, Validator validator);
// Runs every validator whose pattern matches `asset`.
void validate(const std::string& asset, const Obj& root, Report& report);

struct Options {
    std::string sourceDir;  // the content/ folder
    std::string outputDir;  // where the assets go
    // Key of each container: `key` when set; otherwise keyLength characters drawn from a
    // generator seeded with `seed` and the asset name (reproducible), or from the clock when
    // `randomKey` is set.
    std::string key;
    unsigned long long seed = 1;
    bool randomKey = false;
    int keyLength = 16;
    // The unit configuration source level names are checked against; empty means
    // <sourceDir>/containers/config.dat.json.
    std::string unitsSource;
};

// Compiles every source; messages go to `log` (one line each). False when any source was
// refused: the assets of refused sources are not written.
bool compileAll(const Options& options, std::vector<std::string>& log);

// Pretty JSON of a value with map keys sorted, for the dumper.
std::string toPrettyJson(const Obj& value);

}  // namespace content
