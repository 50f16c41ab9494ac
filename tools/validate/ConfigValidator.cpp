// Rules of the configuration asset: the tables the game reads by index.
#include <string>

#include "core/EntryCrypto.h"
#include "core/EntryFormat.h"
#include "core/Obj.h"
#include "tools/ContentCompiler.h"

namespace {

// Gives the array under the key, or null when it is absent or no array. An absent one is an error
// only if required, so callers need not report null again.
const Obj* stringArray(const Obj& root, const std::string& key, content::Report& report, bool required) {
    const Obj* v = root.at(key);
    if (!v) {
        if (required) report.error(key, "is missing");
        return nullptr;
    }
    if (!v->is(Obj::Array)) {
        report.error(key, "must be an array of texts");
        return nullptr;
    }
    // Entries that are no text are reported one by one, but the array is still returned so that
    // its length can be checked.
    for (int i = 0; i < v->size(); ++i)
        if (!v->at(i) || !v->at(i)->is(Obj::String)) report.error(content::childKey(key, i), "must be a text");
    return v;
}

// rfind with position 0 can match only at the start, so this is a prefix test; it is
// case-sensitive.
bool isAddress(const std::string& s) {
    return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0 || s.rfind("ws://", 0) == 0 ||
           s.rfind("wss://", 0) == 0;
}

// Decodes in two steps, Base64 to bytes and UTF-8 bytes to UTF-16. The length of the result
// therefore counts UTF-16 units, not bytes. An absent key gives an empty string without an error.
std::u16string letters(const Obj& root, const std::string& key, content::Report& report) {
    std::u16string out;
    const Obj* v = root.at(key);
    if (!v) return out;
    if (!v->is(Obj::String)) {
        report.error(key, "must be a Base64 text (write {\"$base64\": \"letters\"})");
        return out;
    }
    std::string decoded = entry::decodeBase64(v->getStringRef());
    // The decoder's only sign of failure used here is an empty result, so an empty source text has
    // to be let through first.
    if (!v->getStringRef().empty() && decoded.empty()) report.error(key, "is not Base64");
    else if (!entry::toUtf16(decoded, out)) report.error(key, "is not UTF-8 once decoded");
    return out;
}

void validateConfig(const Obj& root, content::Report& report) {
    if (!root.is(Obj::Map)) {
        report.error("", "the root must be an object");
        return;
    }
    const Obj* order = stringArray(root, "order", report, true);
    if (order && order->empty()) report.error("order", "needs at least one language");
    if (const Obj* version = root.at("version")) {
        // With three languages in "order" the accepted values are 0 to 2. The range is checked
        // only if "order" itself could be read.
        if (!version->is(Obj::Int)) report.error("version", "must be an integer");
        else if (order && (version->getInt() < 0 || version->getInt() >= order->size()))
            report.error("version", "is not a position in \"order\"");
    }
    // -1 means that no language has been measured yet. The first table that can be read sets the
    // length all later ones are compared with.
    int count = -1;
    std::string first;
    if (order) {
        for (int i = 0; i < order->size(); ++i) {
            // Each entry of "order" is itself the name of a root key that holds that language's
            // texts.
            std::string code = order->getString(i);
            const Obj* strings = stringArray(root, code, report, true);
            if (!strings) continue;
            if (count < 0) {
                count = strings->size();
                first = code;
            } else if (strings->size() != count) {
                report.error(code, "has " + std::to_string(strings->size()) + " texts, \"" + first + "\" has " +
                                       std::to_string(count) + " (every language needs every index)");
            }
        }
    }
    if (const Obj* text = stringArray(root, "text", report, true)) {
        // A short table is reported once here; the checks below test the size themselves and look
        // only at entries that exist.
        if (text->size() < 5) report.error("text", "needs entries 2 (API address), 3 (socket address) and 4 (salt)");
        for (int i = 2; i <= 3 && i < text->size(); ++i)
            if (!isAddress(text->getString(i))) report.error(content::childKey("text", i), "must be a server address");
        if (text->size() > 2 && !text->getString(2).empty() && text->getString(2).back() != '/')
            report.error("text[2]", "the API address must end with \"/\" (request names are appended)");
    }
    stringArray(root, "name", report, true);
    for (const char* key : {"img", "bin", "plist", "sound", "music", "fnt"}) stringArray(root, key, report, false);
    // The two alphabets are compared by length only: 33 lower and 32 upper letters give an error
    // on "upper".
    std::u16string lower = letters(root, "lower", report), upper = letters(root, "upper", report);
    if (lower.size() != upper.size())
        report.error("upper", "must have as many letters as \"lower\" (" + std::to_string(lower.size()) + ")");
}

// Initialising this constant is what registers the validator; nothing has to read its value.
const bool registered = content::registerValidator("BRENNVALE", validateConfig);

}  // namespace
