// A whole play-through as `--headless --autoplay` runs it: the title screen, the four cooking
// steps, the photograph, the bites and the final photo screen, where it saves the photo. The
// picture the screen wrote and the gallery copy the desktop host made are checked.
#include "engine/render/Image.h"

#include "tests/e2e/Spawn.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Size {
    const char* text;
    int width, height;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool near(std::array<uint8_t, 4> a, std::array<uint8_t, 4> b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 16)
            return false;
    return true;
}

class AutoplayPhoto : public ::testing::TestWithParam<Size> {
protected:
    // Exit status, or -1 when it did not end normally; output and errors go to output(). The
    // gallery is a folder of the test's own.
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), DK_PROGRAM);
        const int out = ::open((dir_ / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t pid = e2e::spawn(std::move(args), {"XDG_PICTURES_DIR=" + gallery()}, out);
        ::close(out);
        return pid < 0 ? -1 : e2e::waitFor(pid).status;
    }

    std::string output() const { return readFile(dir_ / "output.txt"); }
    std::string gallery() const { return dir_ / "Pictures"; }

    TempDir dir_{"dk-photo"};
};

TEST_P(AutoplayPhoto, PlaysFromTheTitleToTheSavedPhotoAndItsGalleryCopy) {
    const Size size = GetParam();
    const std::string shots = dir_ / "shots", data = dir_ / "data/";
    ASSERT_EQ(run({"--headless", "--autoplay", "--shots", shots, "--size", size.text, "--offline", "--seed",
                   "5", "--data", data, "--assets", DK_PACK_DIR}),
              0)
        << output();
    EXPECT_NE(output().find("autoplay: finished in LastScreen"), std::string::npos) << output();

    // The framed screen, written as a JPEG of the screen's size.
    const std::string picture = readFile(data + "RenderedImage.jpg");
    ASSERT_GE(picture.size(), 3u);
    EXPECT_EQ(picture.substr(0, 3), "\xFF\xD8\xFF");
    const engine::Image saved = engine::Image::fromFile(data + "RenderedImage.jpg");
    ASSERT_EQ(saved.width(), size.width);
    ASSERT_EQ(saved.height(), size.height);

    // One save, one copy, of that very picture.
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(gallery()))
        copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].extension(), ".jpg");
    EXPECT_EQ(readFile(copies[0].string()), picture);

    // What the screen showed after the save, buttons aside, is what was saved: the photograph's
    // middle, in its frame.
    const engine::Image shown = engine::Image::fromFile(shots + "/last-screen-saved.png");
    ASSERT_EQ(shown.width(), size.width);
    EXPECT_TRUE(
        near(shown.pixel(size.width / 2, size.height / 2), saved.pixel(size.width / 2, size.height / 2)));
    // A shot of each screen on the way, at the screen's size.
    for (const char* name :
         {"title", "step1-sugar", "step1-egg", "step1-mixer", "step1-done", "step2-half-rolled",
          "step2-marks", "step3-frying", "step3-plated", "step4-icing-strip", "step4-icing-half-rubbed",
          "step4-decorated", "step4-eaten", "last-screen"}) {
        const engine::Image shot = engine::Image::fromFile(shots + "/" + name + ".png");
        EXPECT_EQ(shot.width(), size.width) << name;
        EXPECT_EQ(shot.height(), size.height) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AutoplayPhoto,
                         ::testing::Values(Size{"768x1024", 768, 1024}, Size{"1080x1920", 1080, 1920}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
