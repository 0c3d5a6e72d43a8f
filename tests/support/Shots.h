#pragma once

#include <string>

namespace testsupport {

// The folder named by DK_SHOTS, made if it is missing, where the screenshot tests leave their
// pictures for looking at by eye; empty when DK_SHOTS is unset or empty, and the tests that
// only write pictures then skip (drawing a large screen costs real time).
std::string shotsFolder();

} // namespace testsupport
