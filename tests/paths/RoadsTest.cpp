/*
 * Checks how walkers follow roads and how roads are chosen and loaded. A path is a list of points
 * that answers which point to head for and how far away it is; a group bundles parallel paths as
 * lanes and draws one at random; the finder picks a group by distance or by number. The last test
 * feeds JSON records through the finder, whose coordinates are divided by the global scale, so it
 * sets that scale first and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "battle/map/WayPointFinder.h"
#include "core/Obj.h"
#include "core/SuperManager.h"

namespace {

using engine::Vec2;

// adopt takes over the reference that new created, so the returned pointer is the sole owner until
// a group adds the path.
engine::RefPtr<WayPointPath> makePath(std::initializer_list<Vec2> points) {
    auto p = engine::RefPtr<WayPointPath>::adopt(new WayPointPath());
    for (const Vec2& v : points) p->add(v);
    return p;
}

TEST(Roads, NearestAndBestPointsAreSearchedInAWindowFromTheWalkersIndex) {
    // Seven points ten apart along the x axis.
    auto road = makePath({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}});
    // From index 0 all points are searched, otherwise only from, from + 1 and from + 2. The best
    // point is the one after the nearest if the walker is no farther from it than that segment is
    // long. At (4,-8) the nearest is 0 and point 1 is exactly 10 away, so 1 is chosen; at (-1,0)
    // point 1 is 11 away, so 0 stays.
    struct Case {
        Vec2 at;
        int from, nearest, best;
        const char* why;
    } cases[] = {
        {{35, 5}, 0, 3, 4, "whole path from 0; equal distances go to the lower index"},
        {{0, 0}, 5, 5, 5, "from 5 of 7 only 5 and 6 are looked at"},
        {{0, 0}, 9, 6, 6, "from beyond the end only the last point"},
        {{60, 0}, 2, 4, 5, "a three-point window from 2"},
        {{0, 0}, 4, 4, 4, "window 4..6, the walker is before point 4"},
        {{-1, 0}, 0, 0, 0, "before the start heads for the start"},
        {{4, -8}, 0, 0, 1, "exactly one segment length from the next point moves on"},
        {{61, 0}, 0, 6, 6, "the last point is final"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(road->findNearest(c.at, c.from), c.nearest) << c.why;
        EXPECT_EQ(road->findBest(c.at, c.from), c.best) << c.why;
    }
    auto empty = makePath({});
    EXPECT_EQ(empty->findNearest(Vec2(1, 1), 3), -1);
    EXPECT_EQ(empty->findBest(Vec2(1, 1), 0), -1);
    // at() is range-checked and throws, unlike the searches, which answer -1 on an empty path.
    EXPECT_THROW(road->at(7), std::out_of_range);
    EXPECT_THROW(road->at(-1), std::out_of_range);
    EXPECT_EQ(road->at(6), Vec2(60, 0));
}

TEST(Roads, TheClosestPointIsOnTheEarliestNearestSegmentAndFarPointsMeasure9999) {
    const Vec2 a(0, 0), b(10, 0);
    EXPECT_EQ(WayPointPath::closestPointTo(Vec2(-5, 3), a, b), a);
    // The projection is clamped to the segment: 15 lies at 1.5 of its length and is pulled back to
    // b.
    EXPECT_EQ(WayPointPath::closestPointTo(Vec2(15, -3), a, b), b);
    EXPECT_EQ(WayPointPath::closestPointTo(Vec2(4, 7), a, b), Vec2(4, 0));
    // A segment without length has no direction to project on, so its start is the answer.
    EXPECT_EQ(WayPointPath::closestPointTo(Vec2(4, 7), a, a), a) << "zero-length segment";

    // A square's three sides; (5,5) is 5 from each, and the earliest segment wins.
    auto road = makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(road->closestPointTo(Vec2(5, 5)), Vec2(5, 0));
    EXPECT_EQ(road->closestPointTo(Vec2(12, 7)), Vec2(10, 7));
    EXPECT_EQ(road->closestPointTo(Vec2(20000, 0)), Vec2(0, 0)) << "farther than 9999 everywhere";
    EXPECT_EQ(makePath({{3, 3}})->closestPointTo(Vec2(3, 3)), Vec2(0, 0)) << "one point is no segment";

    // The nearest spot is the corner (10,10), giving a 3-4-5 triangle.
    EXPECT_FLOAT_EQ(road->getDistance(Vec2(13, 14)), 5.0f);
    // 9999 is both the ceiling and the answer for a path without segments, so callers cannot tell
    // far from empty.
    EXPECT_FLOAT_EQ(road->getDistance(Vec2(20000, 0)), 9999.0f);
    EXPECT_FLOAT_EQ(makePath({})->getDistance(Vec2(0, 0)), 9999.0f);
}

TEST(Roads, LanesAreDrawnFromTheGenerator) {
    auto group = engine::RefPtr<WayPointGroup>::adopt(new WayPointGroup());
    WayPointPath* lanes[3];
    // The raw pointers stay valid after p goes out of scope because the group holds its own
    // reference to the path.
    for (auto*& lane : lanes) {
        auto p = makePath({{0, 0}, {1, 1}});
        lane = p.get();
        group->add(lane);
    }
    EXPECT_EQ(lanes[0]->getReferenceCount(), 1u) << "the group holds the only reference left";

    // The copy predicts the draws: each one must take exactly one nextLong, modulo the number of
    // lanes. An extra draw in either method would shift the sequences apart.
    engine::Rand48 rng(42), copy(42);
    std::set<WayPointPath*> seen;
    for (int i = 0; i < 30; ++i) {
        WayPointPath* drawn = i % 2 ? group->random(rng) : group->findWay(Vec2(5000, 5000), rng);
        EXPECT_EQ(drawn, lanes[copy.nextLong() % 3]);
        seen.insert(drawn);
    }
    EXPECT_EQ(seen.size(), 3u) << "the position does not pick the lane";

    auto none = engine::RefPtr<WayPointGroup>::adopt(new WayPointGroup());
    // An empty group has to answer before the modulo, which would otherwise divide by zero.
    EXPECT_EQ(none->random(rng), nullptr);
    EXPECT_EQ(none->at(0), nullptr);
    EXPECT_FLOAT_EQ(none->getDistance(Vec2(0, 0)), 9999.0f);
}

TEST(Roads, TheNearestFindableRoadIsChosenAndFlyOnlyRoadsOnlyByNumber) {
    WayPointFinder finder;
    EXPECT_EQ(finder.findWay(Vec2(0, 0)), nullptr) << "a level without roads";
    // Distance is measured to lane 1. If lane 0 counted, all four groups would be 500 away from
    // (0,0) and group 0 would win the tie.
    auto addGroup = [&](float y, bool findable) {
        auto g = engine::RefPtr<WayPointGroup>::adopt(new WayPointGroup());
        g->add(makePath({{0, 500}, {100, 500}}).get());  // lane 0 is not the reference
        g->add(makePath({{0, y}, {100, y}}).get());
        g->setFindable(findable);
        finder.add(g.get());
        return g.get();
    };
    WayPointGroup* g0 = addGroup(100, false);
    WayPointGroup* g1 = addGroup(10, false);
    WayPointGroup* g2 = addGroup(40, true);
    WayPointGroup* g3 = addGroup(40, true);
    EXPECT_EQ(finder.findWay(Vec2(0, 0)), g2) << "nearest findable; the first of equals";
    EXPECT_EQ(finder.findWay(Vec2(0, 100)), g0) << "group 0 counts even when fly-only";
    // Group 1 is only 1 away but not findable, so group 2 at 29 beats group 0 at 89.
    EXPECT_EQ(finder.findWay(Vec2(0, 11)), g2) << "fly-only group 1 is never chosen";
    EXPECT_EQ(finder.findWay(2), g2);
    EXPECT_EQ(finder.findWay(3), g3);
    EXPECT_EQ(finder.findWay(4), nullptr);
    EXPECT_EQ(finder.findWay(-1), nullptr);
    (void)g1;

    // A group of one lane measures against that lane.
    auto single = engine::RefPtr<WayPointGroup>::adopt(new WayPointGroup());
    single->add(makePath({{0, 7}, {10, 7}}).get());
    EXPECT_FLOAT_EQ(single->getDistance(Vec2(0, 0)), 7.0f);
}

// Does not release the object; the calling test clears the autorelease pool when it is done.
Obj* parse(const char* json) {
    Obj* o = Obj::create(Obj::Null);
    EXPECT_TRUE(o->loadFrom(json, static_cast<int>(std::strlen(json))));
    return o;
}

TEST(Roads, RoadRecordsScaleToDesignUnitsAndBrokenOnesAreReportedButKeepTheirPlace) {
    SuperManager::setScale(2.0f);
    engine::AutoreleasePool* pool = engine::AutoreleasePool::getInstance();
    WayPointFinder finder;
    std::string error;
    EXPECT_TRUE(finder.addRoads(parse(R"([
        {"x": 100, "y": 50, "point": 2, "flyOnly": 1, "path": [[0, 0, 20, 40], [10, 10, 30, 30, 50, 50]]},
        {"path": [[0, 0, 2, 2], [4, 4, 6, 6]]}
    ])"), &error)) << error;
    ASSERT_EQ(finder.size(), 2);
    WayPointGroup* g = finder.at(0);
    EXPECT_EQ(g->getRoot(), Vec2(50, 25));
    EXPECT_EQ(g->getData(), 2);
    EXPECT_FALSE(g->isFindable());
    ASSERT_EQ(g->size(), 2);
    // Lane points are offsets from the root, and both are halved at scale 2: (20,40) becomes
    // (10,20), plus (50,25) makes (60,45).
    EXPECT_EQ(g->at(0)->points, (std::vector<Vec2>{{50, 25}, {60, 45}}));
    EXPECT_EQ(g->at(1)->points, (std::vector<Vec2>{{55, 30}, {65, 40}, {75, 50}}));
    WayPointGroup* d = finder.at(1);
    // Root, data and flyOnly fall back to the origin, 0 and findable when a record lacks them.
    EXPECT_EQ(d->getRoot(), Vec2(0, 0));
    EXPECT_EQ(d->getData(), 0);
    EXPECT_TRUE(d->isFindable());
    EXPECT_EQ(d->at(1)->points, (std::vector<Vec2>{{2, 2}, {3, 3}}));

    // Broken records are reported and still take their place, so later road numbers keep
    // pointing at the right group.
    error.clear();
    // Road numbers in the messages restart at 0 for each call, while the groups are appended after
    // the two already there, at 2 to 4. Record 0 alone earns three messages.
    EXPECT_FALSE(finder.addRoads(parse(R"([
        {"path": [[0, 0, 2]]},
        7,
        {"x": 10, "path": [[0, 0, 1, 1], [2, 2, 3, 3]]}
    ])"), &error));
    EXPECT_NE(error.find("road 0 lane 0 has an odd number"), std::string::npos) << error;
    EXPECT_NE(error.find("road 0 lane 0 has fewer than two points"), std::string::npos) << error;
    EXPECT_NE(error.find("road 0 has fewer than two lanes"), std::string::npos) << error;
    EXPECT_NE(error.find("road 1 is not a map"), std::string::npos) << error;
    EXPECT_EQ(error.find("road 2"), std::string::npos) << error;
    ASSERT_EQ(finder.size(), 5);
    // The odd trailing number is dropped, but the complete point before it is kept.
    EXPECT_EQ(finder.at(2)->at(0)->size(), 1);
    EXPECT_EQ(finder.at(3)->size(), 0);
    EXPECT_EQ(finder.at(4)->getRoot(), Vec2(5, 0));
    EXPECT_FALSE(finder.addRoads(parse(R"({"x": 1})"), &error));
    // No roads at all is a valid level, whereas a map in place of the list is an error.
    EXPECT_TRUE(finder.addRoads(nullptr));
    pool->clear();
    SuperManager::setScale(1.0f);
}

}  // namespace
