// Where the virtual screen's link lies, and when a reader believes it: only a link in a
// folder private to the user that leads to a character device.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "port/announce.h"
#include "tests/virtual_screen/runtime_folder.h"

namespace screensetup::testing {
namespace {

namespace fs = std::filesystem;

class RuntimeLinkTest : public ::testing::Test {
  public:
    const ScopedRuntimeFolder scoped_;
    const TempDir& runtime_ = scoped_.folder();
};

TEST_F(RuntimeLinkTest, LinkLiesInTheRuntimeFolderElseInAFolderOfTheUserUnderTemp) {
    EXPECT_EQ(VirtualScreenAnnouncePath(), runtime_ / "screensetup/virtual-screen");

    const fs::path underTemp = fs::temp_directory_path() /
                               ("screensetup-" + std::to_string(::getuid())) / "virtual-screen";
    for (const char* unusable : {"", "relative/run", "/nonexistent-runtime-folder"}) {
        ::setenv("XDG_RUNTIME_DIR", unusable, 1);
        EXPECT_EQ(VirtualScreenAnnouncePath(), underTemp) << unusable;
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(VirtualScreenAnnouncePath(), underTemp);
}

TEST_F(RuntimeLinkTest, OnlyAPrivateLinkToADeviceCounts) {
    const fs::path folder = runtime_ / "screensetup";
    const fs::path link = folder / "virtual-screen";
    const fs::path file = runtime_.Write("file", std::string_view("not a device"));
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* device;
    } cases[] = {
        {"link to a device", [&] { fs::create_symlink("/dev/null", link); }, "/dev/null"},
        {"folder others may write to",
         [&] {
             fs::create_symlink("/dev/null", link);
             fs::permissions(folder, fs::perms::group_write, fs::perm_options::add);
         },
         ""},
        {"folder that is a link to a private one",
         [&] {
             const fs::path real = runtime_ / "real";
             fs::create_directory(real);
             fs::permissions(real, fs::perms::owner_all);
             fs::create_symlink("/dev/null", real / "virtual-screen");
             fs::remove(folder);
             fs::create_directory_symlink(real, folder);
         },
         ""},
        {"link to a plain file", [&] { fs::create_symlink(file, link); }, ""},
        {"link to nothing", [&] { fs::create_symlink(runtime_ / "gone", link); }, ""},
        {"plain file in place of the link", [&] { fs::copy_file(file, link); }, ""},
        {"no link", [] {}, ""},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder);
        fs::remove_all(runtime_ / "real");
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::owner_all);
        c.arrange();
        EXPECT_EQ(RunningVirtualScreenDevice(), c.device) << c.name;
    }
}

}  // namespace
}  // namespace screensetup::testing
