#pragma once

#include "game/app/AppDelegate.h"

#include <memory>

// Hands every screen's scene factory to ScreenManager.
void installScenes();

// The native app-init entry point: the platform calls it once the library is loaded and keeps
// the application object it returns for the life of the process.
std::unique_ptr<AppDelegate> appInit();
