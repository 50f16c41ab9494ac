// The manager's configuration, language and resource tables.
#include <string>

#include "core/EntryCrypto.h"
#include "core/EntryFormat.h"
#include "core/EntryScale.h"
#include "core/SmBuffer.h"
#include "core/SuperManager.h"
#include "platform/engine/base/Director.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"

namespace {
const char* const kLanguageKey = "language";

// A table entry as a C string; "" outside the table, for non-texts, or without a table.
const char* entryOf(const Obj* table, int i) {
    // Callers can pass an index straight from data, as every miss ends in "". The pointer returned
    // is not a copy, so it should not be kept across a loadConfig.
    if (!table || !table->is(Obj::Array) || i < 0 || i >= table->size()) return "";
    const Obj* v = table->at(i);
    return v && v->is(Obj::String) ? v->getChar() : "";
}

// The result points into config. Null for a missing key or another type, which entryOf then turns
// into "" for each look-up.
Obj* arrayOf(Obj& config, const char* key) {
    Obj* v = config.is(Obj::Map) ? config.at(key) : nullptr;
    return v && v->is(Obj::Array) ? v : nullptr;
}

std::u16string letters(const Obj& config, const char* key) {
    std::u16string out;
    const Obj* v = config.is(Obj::Map) ? config.at(key) : nullptr;
    // The value is Base64 text whose decoded bytes are converted to UTF-16; without it the letter
    // table is empty.
    if (v && v->is(Obj::String)) entry::toUtf16(entry::decodeBase64(v->getStringRef()), out);
    return out;
}

std::string textOf(const Obj* v) { return v ? v->getString() : ""; }
}  // namespace

void SuperManager::loadConfig(const std::string& name) {
    configName = name;
    entry::setScreenSize(engine::Director::getInstance()->getVisibleSize());
    // Nothing may point into the configuration that is about to be replaced.
    textTable = imgTable = binTable = plistTable = soundTable = musicTable = fntTable = nullptr;
    clientStrings = serverStrings = nullptr;
    // loadLang leaves its target unchanged on failure, so starting from an empty map keeps the
    // previous configuration from living on under the new name.
    config = Obj(Obj::Map);
    loadLang(name, config);
    lower = letters(config, "lower");
    upper = letters(config, "upper");
    auto* settings = engine::UserDefault::getInstance();
    // The stored choice wins over the asset's "version". Either may lie outside the language list;
    // loadLanguage wraps it.
    language = settings->getIntegerForKey(kLanguageKey, config.getInt("version", 0));
    // Runs before loadLanguage, which takes serverStrings out of languagePack, and after
    // configName is set, which names the pack file.
    onLanguageDownloaded(nullptr);
    loadLanguage(language);
    // Taken from the finished config; these pointers hold until config is replaced, which is why
    // they are cleared at the top.
    textTable = arrayOf(config, "text");
    imgTable = arrayOf(config, "img");
    binTable = arrayOf(config, "bin");
    plistTable = arrayOf(config, "plist");
    soundTable = arrayOf(config, "sound");
    musicTable = arrayOf(config, "music");
    fntTable = arrayOf(config, "fnt");
    voice = settings->getBoolForKey("Voice", true);
    music = settings->getBoolForKey("Music", true);
    sound = settings->getBoolForKey("Sound", true);
    vibrate = settings->getBoolForKey("Vibrate", true);
    rememberPass = settings->getBoolForKey("RememberPass", true);
}

bool SuperManager::loadLang(const std::string& path, Obj& target) {
    return entry::openAndDecrypt(&target, path);
}

void SuperManager::loadLanguage(int index) {
    Obj* order = arrayOf(config, "order");
    // An empty list has no language to pick (and nothing to divide by).
    if (!order || order->empty()) return;
    int n = order->size();
    // The remainder keeps the sign of the index in C++, hence the second step: with three
    // languages, 3 becomes 0, and -1 becomes -1 + 3 = 2.
    index = ((index % n) + n) % n;
    language = index;
    languageName = order->getString(index);
    engine::UserDefault::getInstance()->setIntegerForKey(kLanguageKey, index);
    // Client strings are an array in the configuration, looked up by position, while server
    // strings are a map in the downloaded pack, looked up by key. A value of the wrong type counts
    // as absent.
    clientStrings = config.at(languageName);
    if (clientStrings && !clientStrings->is(Obj::Array)) clientStrings = nullptr;
    serverStrings = languagePack.is(Obj::Map) ? languagePack.at(languageName) : nullptr;
    if (serverStrings && !serverStrings->is(Obj::Map)) serverStrings = nullptr;
}

void SuperManager::nextLanguage() { loadLanguage(language + 1); }

void SuperManager::setLanguage(const std::string& code) {
    Obj* order = arrayOf(config, "order");
    if (!order) return;
    // Stays one past the end when no code matches, and loadLanguage wraps that to 0. With
    // duplicates the first match is used.
    int position = order->size();
    for (int i = 0; i < order->size(); ++i) {
        if (order->getString(i) == code) {
            position = i;
            break;
        }
    }
    loadLanguage(position);
}

void SuperManager::onLanguageDownloaded(Obj* pack) {
    std::string path = engine::FileUtils::getInstance()->getWritablePath() + configName + ".dat";
    if (pack) {
        // The copy on disk is a convenience for the next start; the installed pack counts.
        pack->saveTo(path, "");
        Obj fresh(Obj::Map);
        // Merged into a new map, so a pack of another type installs as an empty one. The caller's
        // object is not released here.
        if (pack->is(Obj::Map)) fresh.merge(pack);
        languagePack = fresh;
    } else {
        Obj loaded(Obj::Map);
        // A missing or unparsable pack, or one that is not a map, leaves the pack empty.
        if (!configName.empty() && loaded.loadFrom(path, "") && loaded.is(Obj::Map))
            languagePack = loaded;
        else
            languagePack = Obj(Obj::Map);
    }
    languageVersion = textOf(languagePack.at("version"));
    // The old pointer led into the pack just replaced, so it has to be looked up again. During the
    // first loadConfig no language name is known yet, and loadLanguage fills it in afterwards.
    serverStrings = languageName.empty() ? nullptr : languagePack.at(languageName);
    if (serverStrings && !serverStrings->is(Obj::Map)) serverStrings = nullptr;
}

std::string SuperManager::getText(int i) { return entryOf(textTable, i); }
const char* SuperManager::getImage(int i) { return entryOf(imgTable, i); }
const char* SuperManager::getBin(int i) { return entryOf(binTable, i); }
const char* SuperManager::getPlist(int i) { return entryOf(plistTable, i); }
const char* SuperManager::getSound(int i) { return entryOf(soundTable, i); }
const char* SuperManager::getMusic(int i) { return entryOf(musicTable, i); }
const char* SuperManager::getFnt(int i) { return entryOf(fntTable, i); }
std::string SuperManager::getClientString(int i) { return entryOf(clientStrings, i); }

// The object still belongs to config, so it lasts no longer than the current configuration.
Obj* SuperManager::getClientData(const std::string& key) { return config.is(Obj::Map) ? config.at(key) : nullptr; }

// Resolves a message by its type: a string is shown as it is, a map holds one text per language
// name, an Int64 is a key into serverStrings, and an array is a format followed by its arguments.
// Whatever cannot be resolved gives "".
std::string SuperManager::getServerString(Obj* message) {
    if (!message) return "";
    switch (message->getObjType()) {
        case Obj::String: return message->getStringRef();
        case Obj::Map: {
            return textOf(message->at(languageName));
        }
        default: break;
    }
    // Strings and maps carry their own text and were answered above; codes and arrays need the
    // language pack.
    if (!serverStrings) return "";
    if (message->is(Obj::Int64)) {
        // The pack's keys are decimal text, so code 42 is looked up as "42".
        return textOf(serverStrings->at(std::to_string(message->getInt64())));
    }
    if (!message->is(Obj::Array) || message->empty()) return "";
    // Numbers among the arguments are codes too, not values to print: [12, "Gold", 5] fills the
    // text of "12" with "Gold" and the text of "5". Nested arrays are resolved the same way.
    auto textOrMessage = [this](Obj* v) { return v && v->is(Obj::String) ? v->getStringRef() : getServerString(v); };
    std::string format = textOrMessage(message->at(0));
    if (format.empty()) return "";
    int argc = message->size() - 1;
    // Without arguments, or with more than four, the format is returned with its placeholders
    // unfilled.
    if (argc < 1 || argc > 4) return format;
    std::vector<std::string> args;
    for (int i = 1; i <= argc; ++i) args.push_back(textOrMessage(message->at(i)));
    return entry::formatServer(format, args);
}
