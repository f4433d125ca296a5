// Where KRUNE and VARPO find their nodelist on a DOS-like host: drive
// letters, "\" and "/", the root of a drive, file attributes, long names.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"

using testing_support::crlf;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// Both tools, each with the output it makes of the one-line nodelist that
// put_nodelist writes.
struct Tool {
  const char* name;
  const char* path;
  std::vector<std::string> args;
  std::string (*output)(const std::string& tag);
};

const Tool tools[] = {
    {"VARPO",
     testing_support::varpo_program,
     {},
     [](const std::string& tag) { return crlf("Zone,1,-,-," + tag + ",,,\n"); }},
    {"KRUNE",
     testing_support::krune_program,
     {"+1:"},
     [](const std::string& tag) {
       return crlf("Zone,1,Zone_One,Place," + tag + ",1-2-3,9600,CM\n");
     }},
};

// A nodelist whose one line carries `tag` in its sysop field, so each tool's
// output tells which file it read.
void put_nodelist(const std::string& path, const std::string& tag) {
  write_file(path, "Zone,1,Zone_One,Place," + tag + ",1-2-3,9600,CM\r\n\x1a");
}

void expect_read(const Tool& tool, const RunResult& result, const std::string& tag) {
  EXPECT_EQ(result.out, tool.output(tag));
  EXPECT_TRUE(result.err.ends_with("done!\r\n")) << result.err;
  EXPECT_EQ(result.status, 0);
}

void expect_not_found(const RunResult& result) {
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.ends_with(crlf("\nNodelist not found!\n"))) << result.err;
  EXPECT_EQ(result.status, 1);
}

RunResult run(const Tool& tool, std::optional<std::string> nl, const std::string& cwd) {
  RunOptions options;
  options.args = tool.args;
  if (nl)
    options.env = {{"NL", *nl}};
  options.cwd = cwd;
  return run_program(tool.path, options);
}

std::string with_slashes(std::string path) {
  for (char& c : path) {
    if (c == '\\')
      c = '/';
  }
  return path;
}

bool has_drive_letter(const std::string& path) {
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         path[2] == '\\';
}

TEST(WindowsLocation, DriveLetterPathWithOrWithoutItsBackslash) {
  TempDir dir, elsewhere;
  ASSERT_TRUE(has_drive_letter(dir.path())) << dir.path();
  put_nodelist(dir.file("nodelist.123"), "found");
  put_nodelist(elsewhere.file("nodelist.999"), "current directory");
  std::string lower = dir.path();
  lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
  const struct {
    std::string nl;
    const char* why;
  } cases[] = {
      {dir.path(), "a backslash appended"},
      {dir.path() + "\\", "no second backslash"},
      {with_slashes(dir.path()), "\"/\" separates too"},
      {with_slashes(dir.path()) + "/", "a closing \"/\" counts as the separator"},
      {dir.path() + "\\;C:\\ND", "the second part is not read"},
      {lower, "the drive letter in either case"},
  };
  for (const auto& tool : tools) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(tool.name) + ": " + c.why + ": " + c.nl);
      expect_read(tool, run(tool, c.nl, elsewhere.path()), "found");
    }
  }
}

// The root of the drive that holds the temporary directories, with a nodelist
// of its own for as long as the test runs.
class DriveRoot {
public:
  explicit DriveRoot(const std::string& on_drive) : root_(on_drive.substr(0, 2) + "\\") {}
  ~DriveRoot() {
    for (const auto& name : written_)
      DeleteFileA((root_ + name).c_str());
  }
  const std::string& path() const { return root_; }
  bool put(const std::string& name, const std::string& tag) {
    put_nodelist(root_ + name, tag);
    written_.push_back(name);
    return std::filesystem::exists(root_ + name);
  }

private:
  std::string root_;
  std::vector<std::string> written_;
};

TEST(WindowsLocation, ADriveAloneNamesTheRootOfThatDrive) {
  TempDir dir;
  ASSERT_TRUE(has_drive_letter(dir.path())) << dir.path();
  DriveRoot root(dir.path());
  if (!root.put("nodelist.201", "root"))
    GTEST_SKIP() << "cannot write a file at " << root.path();
  // The current directory, on the same drive, holds a newer one: "C:" alone
  // would name it, were the backslash not appended.
  put_nodelist(dir.file("nodelist.202"), "current directory");
  const std::string drive = dir.path().substr(0, 2);
  const struct {
    std::optional<std::string> nl;
    std::string cwd;
    const char* chosen;
    const char* why;
  } cases[] = {
      {drive, dir.path(), "root", "a drive alone becomes its root"},
      {drive + "\\", dir.path(), "root", "the root as written"},
      {drive + ";" + dir.path(), dir.path(), "root", "a drive alone as the first of two parts"},
      {std::nullopt, root.path(), "root", "the current directory at the root of a drive"},
      {std::nullopt, dir.path(), "current directory",
       "the current directory with its drive letter"},
  };
  for (const auto& tool : tools) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(tool.name) + ": " + c.why);
      expect_read(tool, run(tool, c.nl, c.cwd), c.chosen);
    }
  }
}

// Beside nodelist.100, one entry that would be the newest if it were listed.
TEST(WindowsLocation, ListsWhatDosFindFirstWould) {
  enum class Kind { file, directory };
  const struct {
    const char* name;
    Kind kind;
    DWORD attributes;
    const char* chosen;
    const char* why;
  } cases[] = {
      {"nodelist.300", Kind::file, FILE_ATTRIBUTE_HIDDEN, "nodelist.100",
       "a hidden file is not listed"},
      {"nodelist.300", Kind::file, FILE_ATTRIBUTE_SYSTEM, "nodelist.100",
       "a system file is not listed"},
      {"nodelist.200", Kind::directory, 0, "nodelist.100", "a directory is passed over"},
      {"nodelist.3650", Kind::file, 0, "nodelist.100", "a long name is not 8.3"},
      {"nodelist.365.gz", Kind::file, 0, "nodelist.100", "a second dot is not 8.3"},
      {"NODELIST.300", Kind::file, FILE_ATTRIBUTE_READONLY, "NODELIST.300", "read-only is listed"},
      {"nodelist.300", Kind::file, FILE_ATTRIBUTE_ARCHIVE, "nodelist.300", "archived is listed"},
  };
  for (const auto& tool : tools) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(tool.name) + ": " + c.why);
      TempDir dir;
      put_nodelist(dir.file("nodelist.100"), "nodelist.100");
      std::string entry = dir.file(c.name);
      if (c.kind == Kind::directory) {
        ASSERT_TRUE(CreateDirectoryA(entry.c_str(), nullptr));
      } else {
        put_nodelist(entry, c.name);
        if (c.attributes) {
          ASSERT_TRUE(SetFileAttributesA(entry.c_str(), c.attributes));
          ASSERT_EQ(GetFileAttributesA(entry.c_str()) & c.attributes, c.attributes);
        }
      }
      expect_read(tool, run(tool, dir.path(), dir.path()), c.chosen);
      // A read-only file does not go with the directory otherwise.
      SetFileAttributesA(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }
}

TEST(WindowsLocation, HiddenOnlyIsNotFound) {
  for (const auto& tool : tools) {
    SCOPED_TRACE(tool.name);
    TempDir dir;
    std::string entry = dir.file("nodelist.300");
    put_nodelist(entry, "hidden");
    ASSERT_TRUE(SetFileAttributesA(entry.c_str(), FILE_ATTRIBUTE_HIDDEN));
    expect_not_found(run(tool, dir.path(), dir.path()));
  }
}

// A -C file that another process holds open without sharing cannot be read:
// it is passed over as a missing one is, and NL gives the setting.
TEST(WindowsLocation, ConfigurationFileHeldWithoutSharingIsPassedOver) {
  TempDir from_nl, from_config;
  put_nodelist(from_nl.file("nodelist.123"), "NL");
  put_nodelist(from_config.file("nodelist.456"), "config");
  const std::string config = from_config.file("nl.cfg");
  write_file(config, from_config.path() + "\r\n");
  for (const auto& tool : tools) {
    SCOPED_TRACE(tool.name);
    RunOptions options;
    options.args = {"-C" + config};
    options.args.insert(options.args.end(), tool.args.begin(), tool.args.end());
    options.env = {{"NL", from_nl.path()}};
    expect_read(tool, run_program(tool.path, options), "config");

    HANDLE held = CreateFileA(config.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    expect_read(tool, run_program(tool.path, options), "NL");
    CloseHandle(held);
  }
}

// VARPO's base name: a long one finds nothing, since no 8.3 name can hold it.
TEST(WindowsLocation, VarpoBaseNameOfMoreThanEightCharacters) {
  TempDir dir;
  put_nodelist(dir.file("nodelistx.123"), "long base");
  put_nodelist(dir.file("NODEX.124"), "short base");
  expect_not_found(run(tools[0], dir.path() + ";C:\\ND;nodelistx", dir.path()));
  expect_read(tools[0], run(tools[0], dir.path() + "\\;C:\\ND;nodex", dir.path()), "short base");
}

}  // namespace
