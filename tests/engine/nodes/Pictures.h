#pragma once

#include "engine/render/Image.h"
#include "tests/engine/render/GlTest.h"

#include <string>
#include <vector>

// Small pictures written for a test, and the colours the tests look for.
inline constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

inline std::string solidPicture(const std::string& path, int width, int height, Rgba colour) {
    solidImage(colour, width, height).save(path, engine::ImageFormat::Png);
    return path;
}

// Red top left, green top right, blue bottom left, white bottom right.
inline std::string quarterPicture(const std::string& path, int side) {
    std::vector<uint8_t> p;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            bool top = y < side / 2, left = x < side / 2;
            const Rgba& c = top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite);
            p.insert(p.end(), c.begin(), c.end());
        }
    engine::Image(side, side, std::move(p)).save(path, engine::ImageFormat::Png);
    return path;
}

// (x, y) in world points from the bottom-left corner of a screen picture whose rows run from the top.
inline Rgba screenPixel(const engine::Image& screen, int x, int y) {
    return screen.pixel(x, screen.height() - 1 - y);
}
