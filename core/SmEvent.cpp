// One queued event.
#include "core/SmEvent.h"

#include "core/Obj.h"

SmEvent::SmEvent(int c, const std::string& t) : code(c), text(t) {}
SmEvent::SmEvent(int c, int f, const std::string& t) : code(c), flag(f), text(t) {}
SmEvent::SmEvent(int c, Obj* o) : code(c), obj(o) {}

SmEvent::~SmEvent() {
    if (obj) obj->release();
}
