// Intrusive reference count.
#include "platform/engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() { referenceCount_.fetch_add(1, std::memory_order_relaxed); }

void Ref::release() {
    // Acquire-release order makes other threads' earlier writes visible before the delete.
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
    // A release that clears the pool again leaves the work to this loop.
    if (clearing_) return;
    clearing_ = true;
    // The two lists trade places every frame, so neither loses its capacity.
    draining_.swap(objects_);
    for (size_t i = 0; i < draining_.size(); ++i) draining_[i]->release();
    draining_.clear();
    clearing_ = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
