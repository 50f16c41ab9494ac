/*
 * Runs the content_compiler and asset_dump programs as separate processes and judges them by exit
 * status, printed output and the files they leave. Sources are written under the writable folder,
 * in "containers" for JSON to be encrypted and in "raw" for files to be copied. Compiled results
 * are then read back through decryptContainer or asset_dump, which ties the tools to the format
 * the game code reads.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/EntryCrypto.h"
#include "core/Obj.h"
#include "platform/engine/io/FileUtils.h"
#include "tests/support/ToolRun.h"

namespace {

using testsupport::runTool;
using testsupport::ToolRun;
const std::string kTools = testsupport::toolsDir();

std::string dir(const std::string& name) { return engine::FileUtils::getInstance()->getWritablePath() + name; }

// Callers pass nested paths without creating the folders first, so they depend on
// writeStringToFile to make them.
void source(const std::string& path, const std::string& text) {
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(text, path));
}

TEST(ContentCompiler, CompilesContainersAndRawFilesReproducibly) {
    // The output drops the "containers" folder and the .json ending, giving "sub/thing". The
    // source also has a trailing // comment, which the compiler must accept, and a number too
    // large for 32 bits.
    source(dir("src/containers/sub/thing.json"), R"({"a": [1, 2, 5000000000], "b": true, "s": {"$base64": "hi"}} // note)");
    source(dir("src/raw/plain/world.json"), "{\"x\":1}");
    std::string cmd = kTools + "content_compiler --quiet --src " + dir("src") + " --out ";
    ToolRun first = runTool(cmd + dir("out1") + " --seed 5");
    ASSERT_EQ(first.status, 0) << first.output;
    // The equality check below relies on both runs getting the same seed.
    ASSERT_EQ(runTool(cmd + dir("out2") + " --seed 5").status, 0);
    auto* fu = engine::FileUtils::getInstance();
    std::string a = fu->getStringFromFile(dir("out1/sub/thing")), b = fu->getStringFromFile(dir("out2/sub/thing"));
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(fu->getStringFromFile(dir("out1/plain/world.json")), "{\"x\":1}");
    // Relative folders are the working directory's.
    ASSERT_TRUE(fu->createDirectory(dir("work")));
    // Running from "work" makes ../src and out3 resolve against that folder. With the same seed,
    // the result must equal the first one byte for byte.
    ASSERT_EQ(runTool("cd " + dir("work") + " && " + kTools + "content_compiler --quiet --src ../src --out out3 --seed 5").status, 0);
    EXPECT_EQ(fu->getStringFromFile(dir("work/out3/sub/thing")), a);

    Obj value(Obj::Map);
    ASSERT_TRUE(entry::decryptContainer(a.data(), static_cast<int>(a.size()), &value));
    EXPECT_EQ(value.at("a")->at(0)->getObjType(), Obj::Int);
    EXPECT_EQ(value.at("a")->at(2)->getObjType(), Obj::Int64);
    // A JSON true is read back as the integer 1.
    EXPECT_EQ(value.getInt("b", -1), 1);
    // A "$base64" object is stored as the encoded text: "hi" becomes "aGk=".
    EXPECT_EQ(value.getString("s", ""), "aGk=");

    ToolRun dump = runTool(kTools + "asset_dump " + dir("out1/sub/thing"));
    EXPECT_EQ(dump.status, 0);
    EXPECT_NE(dump.output.find("\"a\": [\n    1,\n    2,\n    5000000000\n  ]"), std::string::npos) << dump.output;
    // Plain JSON is not a container, so the dumper must exit with 1.
    EXPECT_EQ(runTool(kTools + "asset_dump " + dir("src/raw/plain/world.json")).status, 1);
}

TEST(ContentCompiler, RefusesBadSourcesNamingFileAndKey) {
    std::string longText(70000, 'x');
    std::string manyEntries = "[";
    // Builds 32768 zeros, one over the limit, with a comma before each except the first.
    for (int i = 0; i < 32768; ++i) manyEntries += i ? ",0" : "0";
    manyEntries += "]";
    // The message is only a part of the expected output. Key paths count from zero, so the long
    // text after "ok" is t[1]. The inexact integer is 2^53 + 1, the first whole number a double
    // can't represent.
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
        // Clears the previous case's source so that each run sees a single bad file.
        engine::FileUtils::getInstance()->removeDirectory(dir("bad"));
        source(dir("bad/containers/bad.json"), c.json);
        ToolRun r = runTool(kTools + "content_compiler --src " + dir("bad") + " --out " + dir("badout"));
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << "\n" << r.output;
        // A refused source must produce no output file.
        EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(dir("badout/bad"))) << c.what;
    }
}

TEST(ContentCompiler, ConfigurationRulesAreChecked) {
    // Breaks several rules in one file: "fr" has one text against two in "en", and "lower" has one
    // letter against two in "upper". One run has to report them all, so the compiler can't stop at
    // the first error.
    source(dir("cfg/containers/BRENNVALE.json"), R"({
        "order": ["en", "fr"], "en": ["a", "b"], "fr": ["a"],
        "text": ["", "", "ftp://x", "http://127.0.0.1:1"], "name": ["x", 3],
        "lower": {"$base64": "é"}, "upper": {"$base64": "ÉÈ"}, "version": 4})");
    ToolRun r = runTool(kTools + "content_compiler --src " + dir("cfg") + " --out " + dir("cfgout"));
    EXPECT_EQ(r.status, 1);
    for (const char* key : {"\"fr\": has 1 texts", "\"text\": needs entries", "\"text[2]\": must be a server address",
                            "\"name[1]\": must be a text", "\"upper\": must have as many letters", "\"version\": is not a position"})
        EXPECT_NE(r.output.find(key), std::string::npos) << key << "\n" << r.output;
}

TEST(AssetDumper, ShowsTheDemoConfiguration) {
    // This container is not built by the test, so the assets folder must already hold it.
    ToolRun r = runTool(kTools + "asset_dump " + BV_ASSETS_DIR + "/BRENNVALE");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\"order\": [\n    \"en\",\n    \"fr\"\n  ]"), std::string::npos);
    EXPECT_NE(r.output.find("http://127.0.0.1:8377/"), std::string::npos);
}

}  // namespace
