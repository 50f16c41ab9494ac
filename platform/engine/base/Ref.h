#pragma once
#include <atomic>
#include <cstddef>
#include <vector>

namespace engine {

// Intrusive reference count. A new object starts with one reference held by its creator.
class Ref {
public:
    void retain();
    // Drops one reference; the object is deleted when none is left.
    void release();
    // Hands the creator's reference to the current autorelease pool, which releases it
    // at the end of the frame.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return referenceCount_.load(std::memory_order_relaxed); }

protected:
    Ref() = default;
    Ref(const Ref&) : referenceCount_(1) {}
    Ref& operator=(const Ref&) { return *this; }
    virtual ~Ref();
    // Decrements without ever deleting: hands a creation reference over to a container.
    void dropReferenceWithoutDelete();

private:
    std::atomic<unsigned int> referenceCount_{1};
};

// Objects autoreleased during a frame; the Director clears it at the end of each frame.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();
    void addObject(Ref* object);
    // Releases every pooled object once. Objects autoreleased while clearing are kept for the next clear.
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;  // the frame's objects while they are released
    bool clearing_ = false;
};

// Retaining smart pointer for engine objects.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const T* o) const { return p_ == o; }
    bool operator!=(const T* o) const { return p_ != o; }
    // Takes over a reference the caller already owns (no extra retain).
    static RefPtr adopt(T* p) { RefPtr r; r.p_ = p; return r; }

private:
    T* p_ = nullptr;
};

}  // namespace engine
