#include "tools/assetgen/WriteFile.h"

#include <cstdio>

namespace assetgen {

bool writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // A failed close may mean the last bytes never reached the file.
    return std::fclose(file) == 0 && written;
}

} // namespace assetgen
