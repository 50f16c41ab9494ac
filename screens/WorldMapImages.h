#pragma once
#include <string>

#include "core/SuperManager.h"

// The name of configuration image `index`, or "" when the table has none (the widget then
// shows nothing there instead of failing).
inline std::string worldMapImage(int index) {
    const char* name = SuperManager::getInstance()->getImage(index);
    return name ? name : "";
}
