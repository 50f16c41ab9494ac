#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "core/Obj.h"

namespace {

// Sanitizer builds give every value its own heap block.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

std::vector<Obj*> make(int n) {
    std::vector<Obj*> v;
    for (int i = 0; i < n; ++i) v.push_back(new Obj(i));
    return v;
}

void drop(std::vector<Obj*>& v) {
    for (Obj* o : v) o->release();
    v.clear();
}

// Which blocks the next values get depends on which are free, not on the order they were
// freed in: freeing in any order and allocating again gives the same addresses in the same order.
TEST(ObjPool, TheSameFreeBlocksAreHandedOutInTheSameOrder) {
    if (!kPooled) GTEST_SKIP() << "no pool in sanitizer builds";
    std::vector<Obj*> first = make(3000);
    std::vector<const void*> order(first.begin(), first.end());
    for (size_t i = 0; i < first.size(); i += 2) first[i]->release();  // evens, then odds backwards
    for (size_t i = first.size() - 1; i < first.size(); i -= 2) first[i]->release();
    first.clear();
    std::vector<Obj*> again = make(3000);
    EXPECT_EQ(std::vector<const void*>(again.begin(), again.end()), order);
    drop(again);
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

}  // namespace
