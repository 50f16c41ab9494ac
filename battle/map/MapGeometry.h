#pragma once
#include "platform/engine/base/Types.h"

// Plane geometry shared by the battlefield's queries and the units' hit tests.

// Distance from the point to the nearest point of the rectangle; 0 inside or on an edge.
float distance(const engine::Rect& rect, const engine::Vec2& point);
