#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

// Starts `args` with our environment plus `environment` (which wins), standard output and
// error to `outFd`; the process id, or -1 when it could not start.
pid_t spawn(std::vector<std::string> args, std::vector<std::string> environment, int outFd);

struct Ended {
    // The exit status, or -1 when it did not end normally.
    int status = -1;
    // The most memory it held at once, in KiB (the kernel's peak resident set).
    long peakKiB = 0;
};

Ended waitFor(pid_t pid);

} // namespace e2e
