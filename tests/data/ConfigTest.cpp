/*
 * Exercises SuperManager, the singleton that loads an encrypted configuration and serves its
 * texts, images, language tables and stored options. SetUp saves an asset, load() reads it into
 * the singleton, and TearDown destroys that so the next test starts afresh. The current language
 * is an index into the asset's "order" list, is kept in UserDefault, and decides which table and
 * which part of the separate server pack answer a lookup. Tests needing other content overwrite
 * the asset or pack on disk and load it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/EntryCrypto.h"
#include "core/EntryFormat.h"
#include "core/Obj.h"
#include "core/SuperManager.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/io/UserDefault.h"

namespace {

std::string writable() { return engine::FileUtils::getInstance()->getWritablePath(); }

// A configuration with two languages and ten images, saved where the file layer finds it.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* files = engine::FileUtils::getInstance();
        // Lets loadConfig find the asset in the writable folder by its bare name.
        files->addSearchPath(writable(), true);
        Obj config(Obj::Map);
        // Doubles as the index of the default language: 1 is "fr", the second entry of "order".
        config.add("version", 1);
        Obj* order = Obj::create(Obj::Array);
        order->add("en");
        order->add("fr");
        config.add("order", order);
        // Each table is filed under its language's name and texts are asked for by position, so
        // both tables must keep the same order.
        Obj* en = Obj::create(Obj::Array);
        en->add("Hello");
        en->add("Level %d of %s");
        config.add("en", en);
        Obj* fr = Obj::create(Obj::Array);
        fr->add("Bonjour");
        fr->add("Niveau %d sur %s");
        config.add("fr", fr);
        Obj* text = Obj::create(Obj::Array);
        // These too are looked up by position: getText(2) is the address with the trailing slash,
        // getText(3) the one without.
        for (const char* t : {"t0", "t1", "http://127.0.0.1:1/", "http://127.0.0.1:1", "salt"}) text->add(t);
        config.add("text", text);
        Obj* img = Obj::create(Obj::Array);
        for (int i = 0; i < 10; ++i) img->add("img" + std::to_string(i) + ".png");
        config.add("img", img);
        // The letters are stored as Base64 of their UTF-8 bytes and come back from getLower and
        // getUpper as UTF-16.
        config.add("lower", entry::encodeBase64("é"));
        config.add("upper", entry::encodeBase64("É"));
        ASSERT_TRUE(entry::encryptAndSave(&config, writable() + "TESTCFG", 8));
    }
    void TearDown() override { SuperManager::destroyInstance(); }

    // The pack is plain JSON, unlike the asset, and sits beside it under the same name with .dat
    // added. It has to exist before load() to be picked up.
    void writePack(const std::string& text) {
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(text, writable() + "TESTCFG.dat"));
    }
    SuperManager* load() {
        SuperManager* m = SuperManager::getInstance();
        m->loadConfig("TESTCFG");
        return m;
    }
    static engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }
};

TEST_F(ConfigTest, TablesLettersAndDefaults) {
    SuperManager* m = load();
    EXPECT_EQ(m->getLanguage(), 1);  // the asset's "version"
    EXPECT_EQ(m->getLanguageName(), "fr");
    EXPECT_EQ(m->getClientString(0), "Bonjour");
    EXPECT_EQ(entry::getString(0), "Bonjour");
    // The arguments must suit the placeholders of the text in each language, here %d and then %s.
    EXPECT_EQ(entry::formatString(1, 3, "5"), "Niveau 3 sur 5");
    EXPECT_EQ(m->getText(2), "http://127.0.0.1:1/");
    EXPECT_STREQ(m->getImage(9), "img9.png");
    // A bad number gives an empty C string, not a null pointer.
    EXPECT_STREQ(m->getImage(999), "");
    EXPECT_STREQ(m->getImage(-1), "");
    EXPECT_STREQ(m->getSound(0), "");  // no table
    EXPECT_EQ(m->getClientString(2), "");
    EXPECT_EQ(m->getLower(), u"é");
    EXPECT_EQ(m->getUpper(), u"É");
    EXPECT_NE(m->getClientData("order"), nullptr);
    EXPECT_EQ(m->getClientData("nothing"), nullptr);
    EXPECT_TRUE(m->voice && m->music && m->sound && m->vibrate && m->rememberPass);
    // Loading also stores the language, even when it came from the asset's default.
    EXPECT_EQ(settings()->getIntegerForKey("language", -1), 1);
}

TEST_F(ConfigTest, StoredOptionsAreReadAndKept) {
    settings()->setBoolForKey("Music", false);
    settings()->setBoolForKey("RememberPass", false);
    SuperManager* m = load();
    EXPECT_FALSE(m->music);
    EXPECT_FALSE(m->rememberPass);
    EXPECT_TRUE(m->sound);
    // The default passed here is true, so a load that dropped or overwrote the stored false would
    // be noticed.
    EXPECT_FALSE(settings()->getBoolForKey("Music", true));
}

TEST_F(ConfigTest, AStoredLanguageOutOfRangeFallsBackAndChoicesWrapAndAreSaved) {
    // With two languages the valid indexes are 0 and 1, so 3 gives way to the asset's default,
    // which is then stored in its place.
    settings()->setIntegerForKey("language", 3);
    SuperManager* m = load();
    EXPECT_EQ(m->getLanguage(), 1);
    EXPECT_EQ(settings()->getIntegerForKey("language", -1), 1);
    // Index 2 would be past the end, so the choice wraps to 0, "en".
    m->nextLanguage();
    EXPECT_EQ(m->getLanguageName(), "en");
    EXPECT_EQ(m->getClientString(0), "Hello");
    m->setLanguage("fr");
    EXPECT_EQ(m->getLanguage(), 1);
    // An unknown name selects language 0; it does not keep the current one.
    m->setLanguage("xx");
    EXPECT_EQ(m->getLanguage(), 0);
    m->loadLanguage(-1);  // wraps round to the last language
    EXPECT_EQ(m->getLanguageName(), "fr");
    EXPECT_EQ(settings()->getIntegerForKey("language", -1), 1);
}

TEST_F(ConfigTest, EmptyOrderChangesNothing) {
    Obj config(Obj::Map);
    config.add("order", Obj::create(Obj::Array));
    ASSERT_TRUE(entry::encryptAndSave(&config, writable() + "TESTCFG", 4));
    // With no languages to check against, the stored 5 is kept. Stepping on must also cope with a
    // list of length 0, where taking a remainder would divide by zero.
    settings()->setIntegerForKey("language", 5);
    SuperManager* m = load();
    EXPECT_EQ(m->getLanguage(), 5);
    m->nextLanguage();
    EXPECT_EQ(m->getLanguageName(), "");
    EXPECT_EQ(settings()->getIntegerForKey("language", -1), 5);
}

TEST_F(ConfigTest, MissingOrBrokenConfigurationLeavesEmptyTables) {
    // The second entry gives a key length of 0, the third a key of four bytes followed by a body
    // that is no encoding. Lengths are passed because a plain C string would end at the first zero
    // byte.
    const std::string broken[] = {"", std::string("\x00\x00xyz", 5), std::string("\x04\x00" "abcd\x01\x02", 8)};
    for (const auto& bytes : broken) {
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(bytes, writable() + "TESTCFG"));
        SuperManager* m = load();
        EXPECT_EQ(m->getText(2), "");
        EXPECT_STREQ(m->getImage(0), "");
        EXPECT_EQ(m->getClientString(0), "");
        EXPECT_EQ(m->getClientData("name"), nullptr);
        SuperManager::destroyInstance();
    }
    SuperManager* m = SuperManager::getInstance();
    m->loadConfig("NO-SUCH-ASSET");
    EXPECT_EQ(m->getText(2), "");
}

TEST_F(ConfigTest, ReloadingForgetsTheOldTables) {
    SuperManager* m = load();
    ASSERT_EQ(m->getClientString(0), "Bonjour");
    Obj bare(Obj::Map);
    bare.add("fr", Obj::create(Obj::Array));
    // The manager still holds the old tables at this point, so it is the second loadConfig that
    // must drop them.
    ASSERT_TRUE(entry::encryptAndSave(&bare, writable() + "TESTCFG", 4));
    m->loadConfig("TESTCFG");  // no "order": the language stays, its strings go with the old asset
    EXPECT_EQ(m->getClientString(0), "");
    EXPECT_STREQ(m->getImage(0), "");
}

TEST_F(ConfigTest, ServerTextsResolveByLanguageNumberOrFormatWithAtMostFourArguments) {
    // Message numbers are text keys in the pack, so 500 is looked up as "500" under the current
    // language.
    writePack(R"({"version": "7", "fr": {"500": "cinq cents", "12": "Salut %s"}, "en": {"500": "five hundred"}})");
    SuperManager* m = load();
    EXPECT_EQ(m->getLanguageVersion(), "7");
    auto parse = [](const char* json) {
        Obj* o = new Obj(Obj::Map);
        o->loadFrom(json, static_cast<int>(std::strlen(json)));
        // adopt takes over the reference from new without adding one, so the tree goes with the
        // RefPtr.
        return engine::RefPtr<Obj>::adopt(o);
    };
    // Plain text stands for itself, a map is read by language name, a number through the pack, and
    // an array is a format followed by arguments that resolve by these same rules. What cannot be
    // resolved becomes empty, so 404 leaves "Ann et ".
    struct Case {
        const char* json;  // wrapped as {"m": ...}
        const char* expected;
    } cases[] = {
        {R"("plain")", "plain"},
        {R"({"en": "hi", "fr": "salut"})", "salut"},
        {R"({"en": "hi"})", ""},
        {R"(500)", "cinq cents"},
        {R"(501)", ""},
        {R"([])", ""},
        {R"(["only the format %s"])", "only the format %s"},
        {R"(["%s et %s", "Ann", 500])", "Ann et cinq cents"},
        {R"(["%s et %s", "Ann", 404])", "Ann et "},
        {R"([12, "Bob"])", "Salut Bob"},
        {R"(["", "x"])", ""},
        {R"(["%s%s%s%s%s%s%s", "a", "b"])", "ab"},
        {R"(["%d %n %x %s!", "a"])", "%d %n %x a!"},
        {R"(["%s", "1", "2", "3", "4", "5"])", "%s"},  // more than four arguments: the format itself
        {R"(["%s-%s-%s-%s", "1", "2", "3", "4"])", "1-2-3-4"},
        {R"(["%s", ["[%s]", {"fr": "x"}]])", "[x]"},
    };
    // %d, %n and %x pass through as they stand, and a %s without an argument vanishes: seven of
    // them with "a" and "b" give "ab".
    for (const auto& c : cases) {
        std::string json = std::string("{\"m\":") + c.json + "}";
        auto root = parse(json.c_str());
        EXPECT_EQ(m->getServerString(root->at("m")), c.expected) << c.json;
    }
    EXPECT_EQ(m->getServerString(nullptr), "");
    EXPECT_EQ(entry::getString(nullptr, "fallback"), "fallback");
}

TEST_F(ConfigTest, ABrokenLanguagePackIsIgnoredAndADownloadedOneIsInstalledAndKept) {
    writePack("this is not JSON");
    SuperManager* m = load();
    // Made as Int64, the type that whole numbers get when read from JSON.
    Obj number(500LL);
    EXPECT_EQ(m->getServerString(&number), "");  // no pack
    EXPECT_EQ(m->getLanguageVersion(), "");
    // Ignoring the unreadable pack must not erase or rewrite it.
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(writable() + "TESTCFG.dat"), "this is not JSON");

    Obj pack(Obj::Map);
    pack.add("version", "9");
    Obj* fr = Obj::create(Obj::Map);
    fr->add("500", "cinq cents");
    pack.add("fr", fr);
    m->onLanguageDownloaded(&pack);
    EXPECT_EQ(m->getLanguageVersion(), "9");
    EXPECT_EQ(m->getServerString(&number), "cinq cents");
    // Installed packs are saved for the next start.
    SuperManager::destroyInstance();
    // The old manager took its copy along, so this time the pack comes from disk.
    m = load();
    EXPECT_EQ(m->getServerString(&number), "cinq cents");
    m->setLanguage("en");
    // The pack has no part for "en", and the lookup does not fall back to another language.
    EXPECT_EQ(m->getServerString(&number), "");
}

// Loads the program's own asset, so it checks shape and minimum sizes instead of exact texts.
TEST(DemoConfiguration, CompiledAssetLoads) {
    SuperManager* m = SuperManager::getInstance();
    m->loadConfig("BRENNVALE");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test that leaves the port open.
    EXPECT_EQ(m->getText(2).rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(m->getText(2).back(), '/');
    EXPECT_EQ(m->getText(3).rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_FALSE(m->getText(4).empty());
    Obj* names = m->getClientData("name");
    ASSERT_NE(names, nullptr);
    EXPECT_GE(names->size(), 48);
    Obj* order = m->getClientData("order");
    ASSERT_NE(order, nullptr);
    EXPECT_GE(order->size(), 2);
    EXPECT_FALSE(m->getClientString(0).empty());
    EXPECT_FALSE(m->getLower().empty());
    EXPECT_EQ(m->getLower().size(), m->getUpper().size());
    // There is no fixture here, so the test destroys the singleton itself.
    SuperManager::destroyInstance();
}

}  // namespace
