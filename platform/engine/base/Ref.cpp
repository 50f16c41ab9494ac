// Intrusive reference count.
#include "platform/engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() { referenceCount_.fetch_add(1, std::memory_order_relaxed); }

void Ref::release() {
    unsigned int before = referenceCount_.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0 && "release of a dead object");
    if (before == 1) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

void Ref::dropReferenceWithoutDelete() {
    unsigned int before = referenceCount_.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 0) referenceCount_.store(0);
}

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return &pool;
}

void AutoreleasePool::addObject(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::clear() {
    std::vector<Ref*> releasing;
    releasing.swap(objects_);
    for (Ref* r : releasing) r->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
