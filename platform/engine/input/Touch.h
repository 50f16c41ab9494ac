/*
 * Holds one finger's identity and path as three points: where it began, where it was before the
 * last move, and where it is now. moveTo shifts the current point into the previous one, so
 * getDelta covers just the latest move.
 */
#pragma once
#include "platform/engine/base/Ref.h"
#include "platform/engine/base/Types.h"

namespace engine {

// One finger. Locations are world points with y up.
class Touch : public Ref {
public:
    // All three points start equal, so getDelta is zero until the first moveTo.
    Touch(int id, const Vec2& location) : id_(id), location_(location), previous_(location), start_(location) {}
    int getId() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    const Vec2& getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    // The old location must be saved before it is overwritten. The start point stays as
    // constructed.
    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2 location_, previous_, start_;
};

}  // namespace engine
