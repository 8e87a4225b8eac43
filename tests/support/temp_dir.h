// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace screensetup::testing {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Writes bytes to name inside the folder and returns its path.
    std::filesystem::path Write(std::string_view name,
                                const std::vector<std::uint8_t>& bytes) const;
    std::filesystem::path Write(std::string_view name, std::string_view bytes) const;

  private:
    std::filesystem::path path_;
};

// The whole content of a file (empty when it cannot be read).
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& file);

}  // namespace screensetup::testing
