// All road groups of a level, in level order.
#include "battle/map/WayPointFinder.h"

#include "core/EntryScale.h"
#include "core/Obj.h"

// Turns a level's road records into retained groups of lanes and finds the road nearest to a
// position. addRoads works through record, lane and coordinate pairs, scaling everything to map
// points, and reads on after a bad entry while it collects the messages. The list owns one
// reference to each group, which removeAllRoads gives back.
WayPointFinder::~WayPointFinder() { removeAllRoads(); }

void WayPointFinder::add(WayPointGroup* group) {
    if (!group) return;
    group->retain();
    groups.push_back(group);
}

WayPointGroup* WayPointFinder::at(int index) const {
    if (index < 0 || index >= size()) return nullptr;
    return groups[static_cast<size_t>(index)];
}

WayPointGroup* WayPointFinder::findWay(const engine::Vec2& position) const {
    if (groups.empty()) return nullptr;
    // Group 0 is taken before the findable test, so there is a result even if no group is
    // findable. The strict comparison below lets the lower index win a tie.
    WayPointGroup* best = groups[0];
    float bestDistance = best->getDistance(position);
    for (size_t i = 1; i < groups.size(); ++i) {
        if (!groups[i]->isFindable()) continue;
        float d = groups[i]->getDistance(position);
        if (d < bestDistance) {
            bestDistance = d;
            best = groups[i];
        }
    }
    return best;
}

void WayPointFinder::removeAllRoads() {
    for (WayPointGroup* g : groups) g->release();
    groups.clear();
}

bool WayPointFinder::addRoads(const Obj* records, std::string* error) {
    if (!records) return true;
    bool ok = true;
    // Messages are joined with "; " and appended to whatever the caller's string already holds.
    auto fail = [&](const std::string& what) {
        ok = false;
        if (error) {
            if (!error->empty()) *error += "; ";
            *error += what;
        }
    };
    if (!records->is(Obj::Array)) {
        fail("road list is not an array");
        return false;
    }
    for (int r = 0; r < records->size(); ++r) {
        const Obj* record = records->at(r);
        const std::string where = "road " + std::to_string(r);
        auto* group = new WayPointGroup();
        if (!record || !record->is(Obj::Map)) {
            fail(where + " is not a map");
            // The empty group holds the place: if record 1 of three is bad, record 2 still becomes
            // road 2 in a list that started empty.
            add(group);
            group->release();
            continue;
        }
        const engine::Vec2 root(entry::scalef(static_cast<float>(record->getInt("x", 0))),
                                entry::scalef(static_cast<float>(record->getInt("y", 0))));
        group->setRoot(root);
        group->setData(record->getInt("point", 0));
        // Roads for flyers only are passed over by the search by position, except at index 0, but
        // can still be fetched by number.
        group->setFindable(record->getInt("flyOnly", 0) == 0);
        const Obj* lanes = record->at("path");
        if (lanes && lanes->is(Obj::Array)) {
            for (int l = 0; l < lanes->size(); ++l) {
                const Obj* flat = lanes->at(l);
                auto* path = new WayPointPath();
                // A lane that is not an array counts as empty. It is reported and still added, so
                // the lanes after it keep their numbers.
                const int count = flat && flat->is(Obj::Array) ? flat->size() : 0;
                if (!flat || !flat->is(Obj::Array)) fail(where + " lane " + std::to_string(l) + " is not an array");
                if (count % 2 != 0) fail(where + " lane " + std::to_string(l) + " has an odd number of coordinates");
                // Stopping at the last full pair drops an odd trailing number: five coordinates
                // give two points.
                for (int k = 0; k + 1 < count; k += 2) {
                    // Lane points are stored relative to the road's root: root x 100 and lane x 20
                    // end up at 120 design units, scaled.
                    path->add(root + engine::Vec2(entry::scalef(static_cast<float>(flat->getInt(k))),
                                                  entry::scalef(static_cast<float>(flat->getInt(k + 1)))));
                }
                if (path->size() < 2) fail(where + " lane " + std::to_string(l) + " has fewer than two points");
                group->add(path);
                path->release();
            }
        }
        if (group->size() < 2) fail(where + " has fewer than two lanes");
        add(group);
        // add() took its own reference, so releasing the creation reference leaves the list as the
        // group's owner.
        group->release();
    }
    return ok;
}
