#include <gtest/gtest.h>

#include <set>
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
