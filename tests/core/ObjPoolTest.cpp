#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Obj.h"

namespace {

std::vector<Obj*> make(int n) {
    std::vector<Obj*> v;
    for (int i = 0; i < n; ++i) v.push_back(new Obj(i));
    return v;
}

void drop(std::vector<Obj*>& v) {
    for (Obj* o : v) o->release();
    v.clear();
}

void addresses(const Obj* o, std::vector<const void*>& out) {
    out.push_back(o);
    for (const Obj* c : o->getArray()) addresses(c, out);
    for (const auto& kv : o->getMap()) addresses(kv.second, out);
}

[[maybe_unused]] std::vector<const void*> parseAndFree(const std::string& text) {
    Obj* o = new Obj();
    EXPECT_TRUE(o->loadFrom(text.data(), static_cast<int>(text.size())));
    std::vector<const void*> out;
    addresses(o, out);
    o->release();
    return out;
}

// Values cross threads both ways, and a thread may end while its values live on.
TEST(ObjPool, ValuesMadeAndFreedOnDifferentThreads) {
    std::vector<Obj*> fromWorker;
    std::thread([&] { fromWorker = make(5000); }).join();  // the worker ends; its values live
    for (size_t i = 0; i < fromWorker.size(); ++i) ASSERT_EQ(fromWorker[i]->getInt(), int(i));
    drop(fromWorker);

    std::vector<Obj*> fromMain = make(5000);
    std::thread([&] { drop(fromMain); }).join();
    std::vector<Obj*> mixed;
    std::thread worker([&] {
        for (int round = 0; round < 20; ++round) {
            std::vector<Obj*> v = make(500);
            drop(v);
        }
        mixed = make(1000);
    });
    std::vector<Obj*> mine = make(1000);
    worker.join();
    std::set<const void*> distinct(mine.begin(), mine.end());
    distinct.insert(mixed.begin(), mixed.end());
    EXPECT_EQ(distinct.size(), 2000u);  // no block handed out twice
    drop(mixed);
    drop(mine);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Reading and freeing a reply of the same shape over and over must not shuffle the free
// list: each value lands where the same value of the last tree was, so the tree stays as
// compact as the first one.
TEST(ObjPool, SameShapedTreesReuseTheSameBlocksInOrder) {
    std::string text = "{\"units\":[";
    for (int u = 0; u < 300; ++u)
        text += std::string(u ? "," : "") + "{\"id\":" + std::to_string(u) +
                ",\"levels\":[{\"hp\":1,\"damage\":[2,3]},{\"hp\":4,\"damage\":[]}],\"tags\":{}}";
    text += "],\"version\":\"2.2\"}";
    std::vector<const void*> first = parseAndFree(text);
    for (int round = 0; round < 3; ++round) ASSERT_EQ(parseAndFree(text), first) << "round " << round;
}
#endif

}  // namespace
