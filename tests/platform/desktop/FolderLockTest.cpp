#include "platform/desktop/FolderLock.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using platform::FolderLock;

namespace {

// A second copy of the game (another process) on the same data folder is refused while the
// first runs, and comes in once the first is gone, however it ended.
TEST(FolderLockTest, ASecondCopyIsRefusedUntilTheFirstIsGone) {
    const TempDir dir{"dk-lock"};
    const std::string& folder = dir.path();

    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t first = fork();
    if (first == 0) {
        std::string error;
        auto lock = FolderLock::acquire(folder, error);
        char held = lock ? 'y' : 'n', go;
        if (write(fromChild[1], &held, 1) != 1 || read(toChild[0], &go, 1) != 1)
            _exit(2);
        _exit(0); // dies holding it: the kernel lets go
    }
    char held = 0;
    ASSERT_EQ(read(fromChild[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');

    std::string error;
    EXPECT_FALSE(FolderLock::acquire(folder, error));
    EXPECT_NE(error.find("another copy of the game is using the data folder " + folder), std::string::npos)
        << error;

    ASSERT_EQ(write(toChild[1], "x", 1), 1);
    waitpid(first, nullptr, 0);
    error.clear();
    {
        auto lock = FolderLock::acquire(folder, error);
        EXPECT_TRUE(lock) << error;
    }
    EXPECT_TRUE(FolderLock::acquire(folder, error)) << "released with its owner";

    EXPECT_FALSE(FolderLock::acquire(folder + "missing/", error));
    EXPECT_NE(error.find("cannot use the data folder"), std::string::npos) << error;
}

} // namespace
