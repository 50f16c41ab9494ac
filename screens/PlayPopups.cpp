// The meta-game popups the level screen opens from what arrives while it is current.
#include "screens/PlayPopups.h"

namespace {
std::shared_ptr<PlayPopups>& installed() {
    static std::shared_ptr<PlayPopups> popups = std::make_shared<PlayPopups>();
    return popups;
}
}  // namespace

PlayPopups& PlayPopups::get() { return *installed(); }

void PlayPopups::install(std::shared_ptr<PlayPopups> popups) {
    installed() = popups ? std::move(popups) : std::make_shared<PlayPopups>();
}
