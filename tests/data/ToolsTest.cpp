#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "core/EntryCrypto.h"
#include "core/Obj.h"
#include "platform/engine/FileUtils.h"

namespace {

const std::string kTools = std::string(BV_ASSETS_DIR) + "/../tools/";

struct ToolRun {
    int status;
    std::string output;
};

ToolRun run(const std::string& command) {
    ToolRun r{-1, ""};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string dir(const std::string& name) { return engine::FileUtils::getInstance()->getWritablePath() + name; }

void source(const std::string& path, const std::string& text) {
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(text, path));
}

TEST(ContentCompiler, CompilesContainersAndRawFilesReproducibly) {
    source(dir("src/containers/sub/thing.json"), R"({"a": [1, 2, 5000000000], "b": true, "s": {"$base64": "hi"}} // note)");
    source(dir("src/raw/plain/world.json"), "{\"x\":1}");
    std::string cmd = kTools + "content_compiler --quiet --src " + dir("src") + " --out ";
    ToolRun first = run(cmd + dir("out1") + " --seed 5");
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(run(cmd + dir("out2") + " --seed 5").status, 0);
    auto* fu = engine::FileUtils::getInstance();
    std::string a = fu->getStringFromFile(dir("out1/sub/thing")), b = fu->getStringFromFile(dir("out2/sub/thing"));
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(fu->getStringFromFile(dir("out1/plain/world.json")), "{\"x\":1}");

    Obj value(Obj::Map);
    ASSERT_TRUE(entry::decryptContainer(a.data(), static_cast<int>(a.size()), &value));
    EXPECT_EQ(value.at("a")->at(0)->getObjType(), Obj::Int);
    EXPECT_EQ(value.at("a")->at(2)->getObjType(), Obj::Int64);
    EXPECT_EQ(value.getInt("b", -1), 1);
    EXPECT_EQ(value.getString("s", ""), "aGk=");

    ToolRun dump = run(kTools + "asset_dump " + dir("out1/sub/thing"));
    EXPECT_EQ(dump.status, 0);
    EXPECT_NE(dump.output.find("\"a\": [\n    1,\n    2,\n    5000000000\n  ]"), std::string::npos) << dump.output;
    EXPECT_EQ(run(kTools + "asset_dump " + dir("src/raw/plain/world.json")).status, 1);
}

TEST(ContentCompiler, RefusesBadSourcesNamingFileAndKey) {
    std::string longText(70000, 'x');
    std::string manyEntries = "[";
    for (int i = 0; i < 32768; ++i) manyEntries += i ? ",0" : "0";
    manyEntries += "]";
    struct Case {
        const char* what;
        std::string json;
        std::string message;
    } cases[] = {
        {"not JSON", "{\"a\": ", "bad.json: key \"(root)\": not JSON"},
        {"long text", "{\"t\": [\"ok\", \"" + longText + "\"]}", "key \"t[1]\": text of 70000 bytes is over the 65535-byte limit"},
        {"many entries", "{\"big\": " + manyEntries + "}", "key \"big\": 32768 entries is over the 32767-entry limit"},
        {"null", "{\"m\": {\"n\": null}}", "key \"m.n\": null is not allowed"},
        {"inexact integer", "{\"i\": 9007199254740993}", "key \"i\": integer 9007199254740993 cannot be held exactly"},
    };
    for (const auto& c : cases) {
        engine::FileUtils::getInstance()->removeDirectory(dir("bad"));
        source(dir("bad/containers/bad.json"), c.json);
        ToolRun r = run(kTools + "content_compiler --src " + dir("bad") + " --out " + dir("badout"));
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << "\n" << r.output;
        EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(dir("badout/bad"))) << c.what;
    }
}

TEST(ContentCompiler, ConfigurationRulesAreChecked) {
    source(dir("cfg/containers/BRENNVALE.json"), R"({
        "order": ["en", "fr"], "en": ["a", "b"], "fr": ["a"],
        "text": ["", "", "ftp://x", "http://127.0.0.1:1"], "name": ["x", 3],
        "lower": {"$base64": "é"}, "upper": {"$base64": "ÉÈ"}, "version": 4})");
    ToolRun r = run(kTools + "content_compiler --src " + dir("cfg") + " --out " + dir("cfgout"));
    EXPECT_EQ(r.status, 1);
    for (const char* key : {"\"fr\": has 1 texts", "\"text\": needs entries", "\"text[2]\": must be a server address",
                            "\"name[1]\": must be a text", "\"upper\": must have as many letters", "\"version\": is not a position"})
        EXPECT_NE(r.output.find(key), std::string::npos) << key << "\n" << r.output;
}

TEST(AssetDumper, ShowsTheDemoConfiguration) {
    ToolRun r = run(kTools + "asset_dump " + BV_ASSETS_DIR + "/BRENNVALE");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\"order\": [\n    \"en\",\n    \"fr\"\n  ]"), std::string::npos);
    EXPECT_NE(r.output.find("http://127.0.0.1:8377/"), std::string::npos);
}

}  // namespace
