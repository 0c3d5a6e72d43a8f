#pragma once

#include <filesystem>
#include <vector>

namespace assetgen {

// Writes `bytes` as the whole of the file; false when it could not be written to its end.
bool writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

} // namespace assetgen
