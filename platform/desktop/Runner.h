#pragma once

#include "platform/desktop/Options.h"

namespace platform {

// Runs the program as the options ask and returns its exit status: 0 when it ran, 1 when it
// could not (no display, no GL, a screenshot not written), 2 for a script with bad lines.
int runDesktop(const DesktopOptions& options);

} // namespace platform
