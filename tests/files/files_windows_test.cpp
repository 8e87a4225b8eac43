// The Windows rules of the files layer, run under wine in the Windows build: names are
// UTF-16 throughout, anything but a file on a disk is refused, a read-only file is kept,
// a save replaces the whole file or, for a hard-linked one, writes it in place.
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "files/path_text.h"
#include "files/program_folder.h"
#include "files/regular_file.h"
#include "tests/support/temp_dir.h"

namespace screensetup {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are on the disk. A file that cannot be opened reads as an
// empty string.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Directory iteration has no set order, so tests that expect more than one entry sort the result
// before comparing.
std::vector<fs::path> Entries(const fs::path& folder) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename());
    }
    return names;
}

TEST(WindowsFiles, Utf8NamesBecomeTheSameUtf16Names) {
    const testing::TempDir dir;
    // Five UTF-8 bytes stand for two UTF-16 units here: E5 AD 97 is U+5B57 and C3 9C is U+00DC.
    const std::string name = "\xE5\xAD\x97\xC3\x9C.txt";  // 字Ü.txt
    const fs::path path = dir.path() / PathFromUtf8(name);
    EXPECT_EQ(path.filename().wstring(), std::wstring(L"\u5B57\u00DC.txt"));
    EXPECT_EQ(PathToUtf8(path.filename()), name);

    ASSERT_TRUE(WriteFileAtomically(path, "saved"));
    // Comparing the whole listing shows both that the name on the disk is the UTF-16 one and that
    // nothing else was left beside it.
    EXPECT_EQ(Entries(dir.path()), std::vector<fs::path>{fs::path(L"\u5B57\u00DC.txt")});
    std::ifstream in;
    ASSERT_TRUE(OpenRegularFile(path, in));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "saved");
}

TEST(WindowsFiles, OnlyFilesOnADiskAreRead) {
    const testing::TempDir dir;
    const auto file = dir.Write("file.bin", std::string_view("0123456789"));
    EXPECT_EQ(NotRegularFileReason(file), std::nullopt);
    // An absent path gets no reason here; it is the attempt to open it, further down, that fails
    // with "cannot read".
    EXPECT_EQ(NotRegularFileReason(dir / "absent"), std::nullopt);
    ASSERT_TRUE(NotRegularFileReason(dir.path()));
    EXPECT_NE(NotRegularFileReason(dir.path())->find("is a folder, not a regular file"),
              std::string::npos);
    // Windows reserves the name NUL for a device, so no such file has to exist in the folder. The
    // ASSERT guards the dereference that follows.
    ASSERT_TRUE(NotRegularFileReason("NUL"));
    EXPECT_NE(NotRegularFileReason("NUL")->find("is a device"), std::string::npos);

    std::string why;
    std::ifstream in;
    EXPECT_FALSE(OpenRegularFile(dir.path(), in, &why));
    // A default-constructed stream tests true, so the refusal itself must leave this one in a
    // failed state.
    EXPECT_FALSE(in);
    EXPECT_NE(why.find("a folder"), std::string::npos);
    EXPECT_EQ(OpenRegularFileDescriptor("NUL", &why), -1);
    EXPECT_NE(why.find("a device"), std::string::npos);
    EXPECT_EQ(OpenRegularFileDescriptor(dir / "absent", &why), -1);
    EXPECT_NE(why.find("cannot read"), std::string::npos);
}

TEST(WindowsFiles, ReadFileAtReadsFromAnOffsetToTheEnd) {
    const testing::TempDir dir;
    const auto file = dir.Write("file.bin", std::string_view("0123456789"));
    std::int64_t size = 0;
    const int fd = OpenRegularFileDescriptor(file, nullptr, &size);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(size, 10);
    // The size of the vector is the number of bytes asked for: 4 bytes from offset 3 of
    // "0123456789" are "3456".
    std::vector<std::uint8_t> bytes(4);
    EXPECT_EQ(ReadFileAt(fd, 3, bytes), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "3456");
    bool failed = false;
    // Only bytes 8 and 9 remain of the 10. A short count with failed still false means the end of
    // the file, not an error.
    EXPECT_EQ(ReadFileAt(fd, 8, bytes, &failed), 2u);  // cut short by the end
    EXPECT_FALSE(failed);
    EXPECT_EQ(ReadFileAt(fd, 20, bytes, &failed), 0u);
    EXPECT_FALSE(failed);
    // The caller owns the descriptor and closes it.
    _close(fd);
}

TEST(WindowsFiles, ASaveReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    const testing::TempDir dir;
    // Far longer than what is saved over it, so any old bytes left after the fifth would show up
    // in Read.
    const auto file = dir.Write("message.txt", std::string(1000, 'x'));
    ASSERT_TRUE(WriteFileAtomically(file, "short"));
    EXPECT_EQ(Read(file), "short");
    ASSERT_TRUE(WriteFileAtomically(dir / "new.txt", "new"));
    EXPECT_EQ(Read(dir / "new.txt"), "new");
    auto entries = Entries(dir.path());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<fs::path>{"message.txt", "new.txt"}));
}

TEST(WindowsFiles, ReadOnlyFilesFoldersAndDevicesAreRefusedAndKept) {
    const testing::TempDir dir;
    const auto readOnly = dir.Write("read-only.txt", std::string_view("old"));
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(readOnly, "new", &why));
    EXPECT_NE(why.find("is read-only"), std::string::npos) << why;
    EXPECT_EQ(Read(readOnly), "old");
    // DeleteFileW refuses a read-only file, so the attribute is cleared once the old bytes have
    // been checked.
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);

    fs::create_directory(dir / "folder.txt");
    EXPECT_FALSE(WriteFileAtomically(dir / "folder.txt", "new", &why));
    EXPECT_NE(why.find("is not a regular file"), std::string::npos) << why;
    EXPECT_FALSE(WriteFileAtomically("NUL", "new", &why));
    // A missing parent folder is not created for the save; the listing at the end would show it.
    EXPECT_FALSE(WriteFileAtomically(dir / "absent" / "m.txt", "new", &why));
    EXPECT_NE(why.find("cannot write"), std::string::npos) << why;
    EXPECT_FALSE(WriteFileAtomically(fs::path(), "new", &why));
    EXPECT_EQ(why, "no file name given");
    auto entries = Entries(dir.path());
    std::sort(entries.begin(), entries.end());
    // The refused saves left neither a new file nor a temporary one.
    EXPECT_EQ(entries, (std::vector<fs::path>{"folder.txt", "read-only.txt"}));
}

TEST(WindowsFiles, AHardLinkedFileIsWrittenInPlace) {
    const testing::TempDir dir;
    const auto file = dir.Write("message.txt", std::string_view("old and long"));
    // CreateHardLinkW takes the new name first and the existing file second.
    if (!CreateHardLinkW((dir / "other.txt").c_str(), file.c_str(), nullptr)) {
        GTEST_SKIP() << "this file system makes no hard links";
    }
    // The 3 new bytes go over 12 old ones, so writing in place must also shorten the file.
    ASSERT_TRUE(WriteFileAtomically(file, "new"));
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(Read(dir / "other.txt"), "new");  // still one file under two names

    // Its old bytes would have to be kept to be put back: a huge one is refused unread.
    constexpr std::uintmax_t kHuge = std::uintmax_t{2} << 30;
    fs::resize_file(file, kHuge);
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(file, "new", &why));
    // Only the end is compared, as the message starts with the temporary folder's path.
    EXPECT_TRUE(why.ends_with(
        "message.txt can only be written in place (it has other links, or its folder cannot "
        "be written) and is larger than 4 MiB: not saved"))
        << why;
    // The size seen through the other name shows that the refused save did not cut the shared
    // file.
    EXPECT_EQ(fs::file_size(dir / "other.txt"), kHuge);
}

TEST(WindowsFiles, TheProgramFolderHoldsTheRunningProgram) {
    const fs::path folder = ProgramFolder();
    wchar_t self[MAX_PATH] = {};
    // A null module handle asks for the path of the running program's own executable, which gives
    // an answer to compare with that does not come from ProgramFolder.
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_EQ(folder, fs::path(self).parent_path());
    EXPECT_TRUE(fs::exists(folder / fs::path(self).filename()));
}

}  // namespace
}  // namespace screensetup
