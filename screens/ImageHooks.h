#pragma once

namespace entry {

// Connects the picture services to the widgets: downloaded pictures reach SmSprite and
// SmAvatar (their resource id, showing a file), and an SmAvatar's requests go to the manager's
// downloader. The services live below the widget layer and cannot name the widgets
// themselves. Call once at start-up, after the manager exists.
void installImageHooks();

}  // namespace entry
