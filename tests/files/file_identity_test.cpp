/*
 * Checks that IdentifyFile gives one value for a file however its path is spelled or linked, a
 * different value for another file, and an empty result for a missing one.
 */
#include "files/file_identity.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace screensetup {
namespace {

TEST(FileIdentity, EverySpellingOfAFileIsTheSameFile) {
    testing::TempDir dir;
    const auto file = dir.Write("p.toml", "format = 1\n");
    // The same bytes as p.toml, so the inequality below shows that the contents do not decide
    // identity.
    const auto other = dir.Write("q.toml", "format = 1\n");
    std::filesystem::create_directory(dir / "a");
    const auto identity = IdentifyFile(file);
    ASSERT_TRUE(identity);
    for (const auto& spelling :
         {dir / "a" / ".." / "p.toml", dir / "." / "p.toml", dir / "a" / ".." / "." / "p.toml"}) {
        EXPECT_EQ(IdentifyFile(spelling), identity) << spelling;
    }
#if !defined(_WIN32)
    std::filesystem::create_hard_link(file, dir / "hard.toml");
    EXPECT_EQ(IdentifyFile(dir / "hard.toml"), identity);
    std::filesystem::create_symlink(file, dir / "link.toml");
    EXPECT_EQ(IdentifyFile(dir / "link.toml"), identity);
#endif
    EXPECT_NE(IdentifyFile(other), identity);
    EXPECT_FALSE(IdentifyFile(dir / "missing.toml"));
}

}  // namespace
}  // namespace screensetup
