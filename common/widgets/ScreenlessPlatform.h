#pragma once

// Whether the programs run on a platform that shows nothing to anybody (QT_QPA_PLATFORM
// offscreen or minimal, as on a server without a desktop): there, no window or box can be
// answered.
bool PlatformHasNoScreen();
