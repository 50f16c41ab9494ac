/*
 * Pins down how Obj, a reference-counted scalar, string, map or array, converts, parses, prints,
 * copies and stores itself. Tests create a value with new, hand that reference to a Held, and
 * check it through getters or by writing it out and reading it back. A container takes its own
 * reference to a child added to it, so the test still releases the one it made. Removed values
 * wait in the shared autorelease pool, which tests that remove something empty themselves.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "core/Obj.h"
#include "platform/engine/io/FileUtils.h"
#include "platform/engine/base/Ref.h"

namespace {

// Owns the creation reference of a test value.
struct Held {
    // Takes over the reference that new created instead of adding one, so an Obj goes into just
    // one Held and a Held is not copied.
    Obj* o;
    explicit Held(Obj* p) : o(p) {}
    ~Held() { o->release(); }
    Obj* operator->() const { return o; }
};

TEST(Obj, ScalarsConvertBetweenTypesAndSaturateOutOfRange) {
    struct Case {
        Obj* value;
        int asInt;
        long long asInt64;
        double asDouble;
        std::string asString;
    };
    // Fractions are cut toward zero, so -2.9 gives -2. 9007199254740993 is 2^53 + 1, which a
    // double cannot hold, so it comes back as 9007199254740992: numbers pass through a double.
    // Text counts up to the first character that is not part of a number.
    Case cases[] = {
        {new Obj(7), 7, 7, 7.0, "7"},
        {new Obj(7.0), 7, 7, 7.0, "7.000000"},
        {new Obj(1.5), 1, 1, 1.5, "1.500000"},
        {new Obj(-2.9), -2, -2, -2.9, "-2.900000"},
        {new Obj(9007199254740993LL), INT_MAX, 9007199254740992LL, 9007199254740992.0, "9007199254740992"},
        {new Obj("12abc"), 12, 12, 12.0, "12abc"},
        {new Obj(""), 0, 0, 0.0, ""},
        {new Obj(Obj::Map), 0, 0, 0.0, ""},
        {new Obj(Obj::Null), 0, 0, 0.0, ""},
        {new Obj("99999999999"), INT_MAX, 99999999999LL, 99999999999.0, "99999999999"},
        {new Obj(1e300), INT_MAX, LLONG_MAX, 1e300, std::string()},  // saturates instead of undefined behaviour
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.value->getDescription("", ""));
        EXPECT_EQ(c.value->getInt(), c.asInt);
        EXPECT_EQ(c.value->getInt64(), c.asInt64);
        EXPECT_DOUBLE_EQ(c.value->getDouble(), c.asDouble);
        // The 1e300 row leaves its text empty to mean "not checked"; an empty text in a row of
        // another type is still compared.
        if (!c.asString.empty() || c.value->type != Obj::Double) {
            EXPECT_EQ(c.value->getString(), c.asString);
        }
        // Rows hold raw pointers, and the checks above are EXPECT rather than ASSERT, so the loop
        // reaches this release for each row.
        c.value->release();
    }
}

TEST(Obj, ParseTypesAndWriteBackDropsNulls) {
    Held v(new Obj());
    const std::string text = R"({"a":1,"b":1.5,"c":true,"d":null,"e":"x","f":false})";
    ASSERT_TRUE(v->loadFrom(text.data(), static_cast<int>(text.size())));
    // Whole numbers in JSON become Int64 however small, while a value made from a C++ int is an
    // Int.
    EXPECT_EQ(v->at("a")->type, Obj::Int64);
    EXPECT_EQ(v->at("b")->type, Obj::Double);
    // Booleans become Int 1/0 so a server's true reads as set.
    EXPECT_EQ(v->at("c")->type, Obj::Int);
    EXPECT_EQ(v->getInt("c", -1), 1);
    EXPECT_EQ(v->getInt("f", -1), 0);
    EXPECT_EQ(v->at("d")->type, Obj::Null);
    EXPECT_EQ(v->at("e")->getString(), "x");

    Held back(new Obj());
    std::string written = v->toString();
    ASSERT_TRUE(back->loadFrom(written.data(), static_cast<int>(written.size())));
    EXPECT_EQ(back->size(), 5);  // d dropped
    EXPECT_FALSE(back->contain("d"));
    EXPECT_EQ(back->getInt("a", 0), 1);
    EXPECT_DOUBLE_EQ(back->getDouble("b", 0), 1.5);
    EXPECT_EQ(back->at("b")->type, Obj::Double);
    EXPECT_EQ(back->getString("e", ""), "x");
}

TEST(Obj, NumbersTooLargeForJsonAreSkippedWhenWritten) {
    Held v(new Obj());
    const std::string text = R"({"ok":2,"huge":1e999,"list":[1e999,3]})";
    // 1e999 overflows a double. Refusing the whole text and accepting it are both allowed; once
    // accepted, it must write out as JSON that can be read again.
    if (v->loadFrom(text.data(), static_cast<int>(text.size()))) {
        std::string out = v->toString();
        Held back(new Obj());
        ASSERT_TRUE(back->loadFrom(out.data(), static_cast<int>(out.size()))) << out;
        EXPECT_EQ(back->getInt("ok", 0), 2);
    }
    Held made(new Obj());
    // HUGE_VAL is infinity, which JSON cannot spell, so the writer leaves out the key together
    // with its value.
    made->add("inf", HUGE_VAL);
    made->add("n", 1);
    EXPECT_EQ(made->toString(), R"({"n":1})");
}

TEST(Obj, EscapedAndRepeatedKeysAtEveryDepth) {
    Held v(new Obj());
    // In a raw literal the backslashes reach the parser, which has to decode the names before
    // comparing them.
    const std::string text = R"({"a\nb":1,"x":{"k":[1,{"z\u00e9":"\u00e9t\u00e9"}],"k":[2]},"a\nb":2})";
    ASSERT_TRUE(v->loadFrom(text.data(), static_cast<int>(text.size())));
    EXPECT_EQ(v->size(), 2);
    EXPECT_EQ(v->getInt("a\nb", 0), 2);  // the last of a repeated name
    Obj* x = v->at("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->size(), 1);
    // The second k replaces the first array as a whole; the two are not joined.
    EXPECT_EQ(x->at("k")->getInt(0), 2);
    Held again(new Obj());
    const std::string nested = R"([{"z\u00e9":"\u00e9t\u00e9","q":"r"}])";
    ASSERT_TRUE(again->loadFrom(nested.data(), static_cast<int>(nested.size())));
    EXPECT_EQ(again->at(0)->getString("z\xc3\xa9", ""), "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(again->at(0)->getString("q", ""), "r");
}

// A repeated name keeps its first place and its last value, in small maps (scanned) and in
// large ones (hashed), wherever the repeat falls.
TEST(Obj, RepeatedKeysKeepFirstPlaceAndLastValue) {
    // The text holds as many names as keys says, one of them twice, so the map ends with keys - 1
    // entries. The repeat must come after the original.
    struct Case {
        int keys;
        int first, again;  // positions of the repeated key's two occurrences
    };
    const Case cases[] = {{3, 0, 2}, {3, 1, 2}, {12, 0, 11}, {13, 5, 12}, {40, 0, 39}, {40, 38, 39}, {200, 7, 150}};
    for (const Case& c : cases) {
        std::string text = "{";
        for (int i = 0; i < c.keys; ++i) {
            // Each value is its position in the text, so it tells which occurrence won. {3, 0, 2}
            // gives {"k0":0,"k1":1,"k0":2}.
            std::string name = i == c.again ? "k" + std::to_string(c.first) : "k" + std::to_string(i);
            text += (i ? ",\"" : "\"") + name + "\":" + std::to_string(i);
        }
        text += "}";
        Held v(new Obj());
        ASSERT_TRUE(v->loadFrom(text.data(), static_cast<int>(text.size()))) << text;
        ASSERT_EQ(v->size(), c.keys - 1) << text;
        int place = 0;
        for (const auto& kv : v->getMap()) {
            // For {200, 7, 150}, place 149 holds k149 but place 150 holds k151, because position
            // 150 was the repeat of k7.
            int expected = place < c.again ? place : place + 1;  // the repeat takes no place of its own
            EXPECT_EQ(kv.first, "k" + std::to_string(expected)) << text;
            EXPECT_EQ(kv.second->getInt(), expected == c.first ? c.again : expected) << text;
            ++place;
        }
        for (int i = 0; i < c.keys; ++i) {
            if (i != c.again) {
                EXPECT_EQ(v->getInt("k" + std::to_string(i), -1), i == c.first ? c.again : i);
            }
        }
    }
}

// Removing from large maps and arrays (whose storage outgrows the small blocks) leaves every
// other entry findable, and copies keep their own storage.
TEST(Obj, LargeMapsAndArraysSurviveEdits) {
    Held m(new Obj());
    for (int i = 0; i < 60; ++i) m->add("key" + std::to_string(i), i);
    for (int i = 0; i < 60; i += 3) ASSERT_NE(m->remove("key" + std::to_string(i)), nullptr);
    m->add("key3", 333);
    // Copied before "late" is added: 60 keys less the 20 removed, plus key3 put back, makes 41
    // here and 42 in m.
    Held copy(new Obj(*m.o));
    m->add("late", 1);
    for (int i = 0; i < 60; ++i) {
        const std::string k = "key" + std::to_string(i);
        const int want = i == 3 ? 333 : i % 3 ? i : -1;
        EXPECT_EQ(m->getInt(k, -1), want) << k;
        EXPECT_EQ(copy->getInt(k, -1), want) << k;
    }
    EXPECT_EQ(m->size(), 42);
    EXPECT_EQ(copy->size(), 41);

    Held a(new Obj(Obj::Array));
    for (int i = 0; i < 300; ++i) a->add(i);
    // Later indexes shift down after each removal. Once 0 is gone, index 150 holds 151; once that
    // is gone, 298 values remain and index 297 is the last, 299. So the value is index + 1 below
    // 150 and index + 2 from there on.
    a->remove(0);
    a->remove(150);
    a->remove(297);
    ASSERT_EQ(a->size(), 297);
    Held deep(new Obj(a.o));
    for (int i = 0; i < 297; ++i) {
        const int want = i + 1 + (i >= 150 ? 1 : 0);
        EXPECT_EQ(a->getInt(i), want) << i;
        EXPECT_EQ(deep->getInt(i), want) << i;
    }
    // The pool is shared by the whole test program, so values removed here would otherwise linger
    // into later tests.
    engine::AutoreleasePool::getInstance()->clear();
}

TEST(Obj, OnlyMapsAndArraysAreWrittenAtTheTopAndNullElementsAreSkipped) {
    EXPECT_EQ(Held(new Obj(Obj::Map))->toString(), "{}");
    EXPECT_EQ(Held(new Obj(Obj::Array))->toString(), "[]");
    // A string at the top loses its value and is written as an empty array, although loadFrom does
    // accept scalar documents.
    EXPECT_EQ(Held(new Obj("s"))->toString(), "[]");
    Held a(new Obj(Obj::Array));
    a->add(1);
    a->add(new Obj(Obj::Null));  // the array keeps it, the writer skips it
    // The array holds its own reference, so this gives back the one from new.
    a->at(1)->release();
    a->add("x");
    a->add(2.5);
    EXPECT_EQ(a->toString(), R"([1,"x",2.5])");
}

// A scalar document used to succeed as an empty map, so a reply of `true` read as {}.
TEST(Obj, ScalarDocumentsReadAsTheirValue) {
    struct Case {
        const char* text;
        Obj::ObjType type;
        double number;
        const char* string;
    };
    const Case cases[] = {
        {"7", Obj::Int64, 7, ""},        {" -2.5 ", Obj::Double, -2.5, ""}, {"true", Obj::Int, 1, ""},
        {"false", Obj::Int, 0, ""},      {"\"x\"", Obj::String, 0, "x"},   {"null", Obj::Null, 0, ""},
    };
    for (const Case& c : cases) {
        Held v(new Obj());
        // An earlier entry shows that loading replaces the old content even when the new value is
        // no container.
        v->add("old", 1);
        ASSERT_TRUE(v->loadFrom(c.text, static_cast<int>(strlen(c.text)))) << c.text;
        EXPECT_EQ(v->type, c.type) << c.text;
        EXPECT_EQ(v->number, c.number) << c.text;
        EXPECT_EQ(v->string, c.string) << c.text;
        EXPECT_EQ(v->getMap().size(), 0u) << c.text;
    }
}

TEST(Obj, BadJsonFailsAndClears) {
    Held v(new Obj());
    v->add("keep", 1);
    const char* texts[] = {"{", "[1,2", "{\"a\":}", "nope", "{\"a\":1}x"};
    for (const char* t : texts) {
        // A failed load empties the value, so it is refilled each round; otherwise a size of 0
        // would prove nothing.
        v->add("keep", 1);
        EXPECT_FALSE(v->loadFrom(t, static_cast<int>(strlen(t)))) << t;
        EXPECT_EQ(v->size(), 0) << t;
    }
    // The text is valid but its given length is 0, so it is the length that counts, not the
    // terminator.
    EXPECT_FALSE(v->loadFrom("{}", 0));
    EXPECT_FALSE(v->loadFrom(nullptr, 5));
}

TEST(Obj, DeepNestingIsRefusedWithoutCrashing) {
    // The brackets balance, so depth is the sole reason to refuse. A parser recursing without a
    // limit would exhaust the stack here.
    std::string deep(200000, '[');
    deep += std::string(200000, ']');
    Held v(new Obj());
    EXPECT_FALSE(v->loadFrom(deep.data(), static_cast<int>(deep.size())));
    EXPECT_EQ(v->size(), 0);

    // A tree built by hand deeper than the limit is cut off by the writers, not overflowed.
    Held root(new Obj(Obj::Array));
    Obj* cur = root.o;
    for (int i = 0; i < 100000; ++i) {
        Obj* next = new Obj(Obj::Array);
        cur->add(next);
        // The parent now holds next, so cur stays valid for as long as root lives.
        next->release();
        cur = next;
    }
    std::string s = root->toString();
    // Levels 0 to kMaxDepth are written, each as a pair of brackets, which makes kMaxDepth + 1
    // pairs.
    EXPECT_EQ(s.size(), 2u * (Obj::kMaxDepth + 1));
    Held copy(new Obj(root.o));
    EXPECT_EQ(copy->toString(), s);
}

TEST(Obj, MapAddReplacesAndMergeShares) {
    Held m(new Obj());
    m->add("k", 5);
    m->add("k", "v");
    EXPECT_EQ(m->size(), 1);
    EXPECT_EQ(m->at("k")->type, Obj::String);

    Held child(new Obj(Obj::Map));
    Held other(new Obj());
    other->add("c", child.o);
    m->merge(other.o);
    // The change is made after the merge and still shows through m, as merge shares children
    // instead of copying them.
    child->add("seen", 1);
    EXPECT_EQ(m->at("c")->getInt("seen", 0), 1);
    // The three owners are the Held, other and m.
    EXPECT_EQ(child->getReferenceCount(), 3u);
    m->merge(nullptr);
    m->merge(m.o);
    EXPECT_EQ(m->size(), 2);
}

TEST(Obj, RemoveKeepsValueAliveUntilFrameEnd) {
    Held a(new Obj(Obj::Array));
    a->add("x");
    EXPECT_EQ(a->remove(1), nullptr);
    EXPECT_EQ(a->remove(-1), nullptr);
    Obj* x = a->remove(0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(a->size(), 0);
    EXPECT_TRUE(engine::AutoreleasePool::getInstance()->contains(x));
    EXPECT_EQ(x->getString(), "x");
    // The pool held the last reference, so x must not be used after this.
    engine::AutoreleasePool::getInstance()->clear();

    Held m(new Obj());
    m->add("k", 3);
    Obj* k = m->remove("k");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->getInt(), 3);
    EXPECT_EQ(m->remove("k"), nullptr);
    engine::AutoreleasePool::getInstance()->clear();
}

TEST(Obj, OutOfRangeArrayReadsAreSafe) {
    Held a(new Obj(Obj::Array));
    a->add(4);
    EXPECT_EQ(a->at(1), nullptr);
    // Typed getters answer a bad index with 0 or an empty text. To tell that from a stored 0, a
    // caller has to ask at(), which gives null.
    EXPECT_EQ(a->getInt(5), 0);
    EXPECT_EQ(a->getString(-1), "");
    EXPECT_STREQ(a->getChar(9), "");
    EXPECT_EQ(a->getInt(0), 4);
}

TEST(Obj, SelfAssignmentAndSharedAssignment) {
    Held a(new Obj());
    a->add("x", 1);
    Obj& ref = *a.o;
    *a.o = ref;
    EXPECT_EQ(a->getInt("x", 0), 1);

    Held b(new Obj(Obj::Array));
    *b.o = *a.o;
    EXPECT_EQ(b->type, Obj::Map);
    EXPECT_EQ(b->at("x"), a->at("x"));  // same child, shared
    EXPECT_EQ(a->at("x")->getReferenceCount(), 2u);
}

TEST(Obj, ValidThrowsOnMismatch) {
    Held v(new Obj(3));
    EXPECT_EQ(v->valid(Obj::Int), v.o);
    try {
        v->valid(Obj::Map);
        FAIL();
    } catch (const std::runtime_error& e) {
        // The message gives the wanted type first and the actual one in brackets, as numbers, so
        // renumbering ObjType would change it.
        EXPECT_STREQ(e.what(), "Type need 2[4]");
    }
}

TEST(Obj, DeepCopyIsIndependent) {
    Held a(new Obj());
    Held inner(new Obj(Obj::Array));
    inner->add(1);
    a->add("in", inner.o);
    // Copying from a pointer copies the children too, so the 2 added to inner afterwards does not
    // reach the copy.
    Held copy(new Obj(a.o));
    inner->add(2);
    EXPECT_EQ(copy->at("in")->size(), 1);
    EXPECT_NE(copy->at("in"), inner.o);
    // The cast selects the constructor taking an Obj pointer; a null source gives a Null value.
    Held none(new Obj(static_cast<const Obj*>(nullptr)));
    EXPECT_EQ(none->type, Obj::Null);
}

TEST(Obj, SaveAndLoadFilesWithAndWithoutKey) {
    Held v(new Obj());
    v->add("name", "Brennvale");
    v->add("gold", 1200);
    // Both passes write the same file, so the checks after the loop see what the second key left
    // behind.
    for (std::string key : {"", "k3y"}) {
        ASSERT_TRUE(v->saveTo("obj-test.json", key));
        Held back(new Obj());
        ASSERT_TRUE(back->loadFrom("obj-test.json", key)) << key;
        EXPECT_EQ(back->getString("name", ""), "Brennvale");
        EXPECT_EQ(back->getInt("gold", 0), 1200);
    }
    std::string raw = engine::FileUtils::getInstance()->getStringFromFile(
        engine::FileUtils::getInstance()->getWritablePath() + "obj-test.json");
    EXPECT_EQ(raw.find("Brennvale"), std::string::npos);  // scrambled on disk
    Held missing(new Obj());
    EXPECT_FALSE(missing->loadFrom("no-such-file.json", ""));
    Held wrongKey(new Obj());
    // A wrong key has to make the load fail, not yield a value built from garbage.
    EXPECT_FALSE(wrongKey->loadFrom("obj-test.json", "other"));
}

TEST(Obj, TheDescriptionIndentsOneKeyOrElementALine) {
    Held m(new Obj());
    m->add("a", 1);
    EXPECT_EQ(m->getDescription("", ""), "\n {\n  a: 1\n }\n");
    Held arr(new Obj(Obj::Array));
    arr->add("s");
    arr->add(0.5);
    // Strings are quoted here, and doubles keep the six decimals that getString gives them.
    EXPECT_EQ(arr->getDescription("", ""), "\n [\n  \"s\"\n  0.500000\n ]\n");
}

}  // namespace
