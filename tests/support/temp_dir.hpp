// A temporary directory for one test, removed with everything in it when the
// test ends.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace quorvel::testing {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Whole-file helpers for fixtures and checks.
    void write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;
    bool exists(std::string_view name) const;

    // Everything under the directory, by path relative to it: a file's
    // bytes, a folder as "<folder>", a symbolic link as "-> target"; to
    // compare before and after a run that is to change nothing.
    std::map<std::string, std::string> snapshot() const;

  private:
    std::filesystem::path path_;
};

}  // namespace quorvel::testing
