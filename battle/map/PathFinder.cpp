// The battlefield's cell grid and its searches.
#include "battle/map/PathFinder.h"

#include <algorithm>
#include <cmath>

#include "battle/map/PathWorker.h"
#include "battle/units/GameObject.h"
#include "core/EntryScale.h"

float distance(const PathNode* a, const PathNode* b) {
    const float cell = PathFinder::cellSize();
    const float dx = (a->x - b->x) * cell;
    const float dy = GameObject::kDepthSquash * ((a->y - b->y) * cell);
    return std::sqrt(dx * dx + dy * dy);
}

PathFinder::PathFinder() = default;

PathFinder::~PathFinder() { destroyPathData(); }

void PathFinder::setSize(int width, int height, int workerCount) {
    // A second call must not swap the grid under running searches.
    if (nodes_ || fastCheck_) destroyPathData();
    // One bad dimension empties the whole grid, so isInside rejects every cell and nodeAt returns
    // null.
    if (width <= 0 || height <= 0) width = height = 0;
    width_ = width;
    height_ = height;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    nodes_.reset(n ? new PathNode[n] : nullptr);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            PathNode* node = getNode(x, y);
            node->x = static_cast<int16_t>(x);
            node->y = static_cast<int16_t>(y);
        }
    }
    workerCount = std::clamp(workerCount, 0, kMaxWorkers);
    // Workers keep a raw pointer to the grid, so they are created after it and must be destroyed
    // before it.
    for (int i = 0; i < workerCount; ++i) workers_.emplace_back(new PathWorker(this, nodes_.get(), width, height));
    fastCheck_.reset(new PathWorker(this, nodes_.get(), width, height));
}

void PathFinder::setFlag(PathNode* node, uint8_t flag) {
    if (node) node->flag.store(flag, std::memory_order_relaxed);
}

void PathFinder::setObject(PathNode* node, GameObject* unit) {
    if (node) node->object.store(unit, std::memory_order_relaxed);
}

void PathFinder::setFlag(int x, int y, uint8_t flag) {
    if (isInside(x, y)) setFlag(getNode(x, y), flag);
}

void PathFinder::setObject(int x, int y, GameObject* unit) {
    if (isInside(x, y)) setObject(getNode(x, y), unit);
}

uint8_t PathFinder::flagOfPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Alpha is tested first: a white pixel with alpha 100 is Outside. An opaque (200, 200, 100) is
    // an Obstacle, because every channel must exceed 100.
    if (a <= 100) return PathNode::Outside;
    return (r > 100 && g > 100 && b > 100) ? PathNode::Open : PathNode::Obstacle;
}

void PathFinder::setFlags(const uint8_t* flags, int width, int height) {
    if (!flags) return;
    const int w = std::min(width, width_), h = std::min(height, height_);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the source width, not the clipped w, so a wider source still lines
        // up.
        for (int x = 0; x < w; ++x) setFlag(getNode(x, y), flags[static_cast<size_t>(y) * width + x]);
    }
}

void PathFinder::setFlagsFromPixels(const uint8_t* rgba, int width, int height) {
    if (!rgba) return;
    const int w = std::min(width, width_), h = std::min(height, height_);
    for (int y = 0; y < h; ++y) {
        // Picture row 0 is the top of the map; node row 0 is the bottom.
        const uint8_t* row = rgba + static_cast<size_t>(height - 1 - y) * width * 4;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            setFlag(getNode(x, y), flagOfPixel(p[0], p[1], p[2], p[3]));
        }
    }
}

float PathFinder::cellSize() { return entry::scalef(24.0f); }

PathNode* PathFinder::nodeAt(const engine::Vec2& point) const {
    if (!nodes_) return nullptr;
    const float cell = cellSize();
    // Clamps while still in float, because converting an out-of-range float to int is undefined.
    // With 24-point cells and 50 columns, 60 gives column 2 and 5000 gives 49.
    auto column = [cell](float v, int size) {
        float c = std::isfinite(v) ? v / cell : 0.0f;
        if (!(c > 0.0f)) return 0;  // also catches a NaN quotient
        if (c >= static_cast<float>(size - 1)) return size - 1;
        return static_cast<int>(c);
    };
    return getNode(column(point.x, width_), column(point.y, height_));
}

engine::Vec2 PathFinder::pointAt(const PathNode* node) const {
    const float cell = cellSize();
    return engine::Vec2(node->x * cell, node->y * cell);
}

PathInfo* PathFinder::requestPath(PathListener* listener, PathNode* start, PathNode* goal, PathEstimate estimate,
                                  PathBlocked lineBlocked, PathBlocked expandBlocked) {
    PathInfo* info = takeSpare();
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        if (listener) listener->setPathInfo(info);
        info->start = start;
        info->goal = goal;
        info->estimate = std::move(estimate);
        info->lineBlocked = std::move(lineBlocked);
        info->expandBlocked = std::move(expandBlocked);
        info->sequence = nextSequence_++;
        requests_.push_back(info);
    }
    pending_.store(true, std::memory_order_release);
    return info;
}

PathInfo* PathFinder::takeSpare() {
    if (spare_.empty()) return new PathInfo();
    PathInfo* info = spare_.back();
    spare_.pop_back();
    return info;
}

void PathFinder::recycle(PathInfo* info) {
    if (info->listener) info->listener->setPathInfo(nullptr);
    info->elapsed = 0;
    info->start = info->goal = nullptr;
    // The callbacks' captures go now; the path keeps its buffer for the next search.
    info->estimate = nullptr;
    info->lineBlocked = nullptr;
    info->expandBlocked = nullptr;
    info->path.clear();
    info->sequence = 0;
    spare_.push_back(info);
}

void PathFinder::onWorkDone(PathInfo* info) {
    {
        std::lock_guard<std::mutex> lock(resultMutex_);
        results_.push_back(info);
    }
    pending_.store(true, std::memory_order_release);
}

// The empty locked block closes a gap: a waiter that has just seen a busy worker is surely asleep
// before the notify comes, so the wake-up cannot be lost. The worker must already report ready
// when it calls this.
void PathFinder::onWorkerIdle() {
    { std::lock_guard<std::mutex> lock(idleMutex_); }
    idle_.notify_all();
}

void PathFinder::waitForWorkers() {
    std::unique_lock<std::mutex> lock(idleMutex_);
    idle_.wait(lock, [this] {
        for (const auto& w : workers_) {
            if (!w->isReady()) return false;
        }
        return true;
    });
}

int PathFinder::getThreadCount() const {
    int n = 0;
    for (const auto& w : workers_) n += w->hasThread() ? 1 : 0;
    return n;
}

void PathFinder::scanPathResult() {
    if (deterministic_) waitForWorkers();
    // Consumed up front: whatever a worker finishes from here on sets it again, so no result
    // can be stranded until some unrelated request comes along.
    if (!pending_.exchange(false, std::memory_order_acq_rel)) return;

    std::vector<PathInfo*> done;
    done.swap(delivering_);  // an empty buffer with capacity (unless a callback scanned meanwhile)
    {
        std::lock_guard<std::mutex> lock(resultMutex_);
        done.swap(results_);
    }
    if (deterministic_) {
        std::sort(done.begin(), done.end(), [](const PathInfo* a, const PathInfo* b) { return a->sequence < b->sequence; });
    }
    // Delivered with no lock held: listeners commonly ask again from inside the callback.
    const uint64_t generation = generation_;
    for (PathInfo* info : done) {
        // The request stays out of the spares until its listener is done with the path: a
        // listener that asks again gets another one.
        if (generation == generation_ && info->listener) info->listener->onPathResult(info->path);
        recycle(info);
    }
    done.clear();
    delivering_.swap(done);
    if (generation != generation_) return;  // the battle ended inside a callback

    // Each idle worker, in creation order, takes the next live request: one per worker and
    // scan, so how many requests a scan hands out never depends on how fast searches end.
    bool leftOver = false;
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        auto nextLive = [this]() -> PathInfo* {
            while (requestHead_ < requests_.size()) {
                PathInfo* p = requests_[requestHead_++];
                if (p->listener) return p;
                recycle(p);  // cancelled before it ran
            }
            return nullptr;
        };
        if (workers_.empty()) {
            while (PathInfo* info = nextLive()) fastCheck_->findNow(info);
        } else {
            for (const auto& w : workers_) {
                if (requestHead_ == requests_.size()) break;
                if (!w->isReady()) continue;
                PathInfo* info = nextLive();
                if (!info) break;
                w->find(info);
            }
            leftOver = requestHead_ < requests_.size();
        }
        requests_.erase(requests_.begin(), requests_.begin() + static_cast<long>(requestHead_));
        requestHead_ = 0;
    }
    if (leftOver) pending_.store(true, std::memory_order_release);
}

void PathFinder::destroyPathData() {
    ++generation_;
    workers_.clear();  // each one stops and joins its thread
    fastCheck_.reset();
    {
        std::lock_guard<std::mutex> requestLock(requestMutex_);
        std::lock_guard<std::mutex> resultLock(resultMutex_);
        for (size_t i = requestHead_; i < requests_.size(); ++i) delete requests_[i];
        requests_.clear();
        requestHead_ = 0;
        for (PathInfo* p : results_) delete p;
        results_.clear();
        for (PathInfo* p : spare_) delete p;
        spare_.clear();
        nodes_.reset();
        width_ = height_ = 0;
    }
    pending_.store(false, std::memory_order_release);
}
