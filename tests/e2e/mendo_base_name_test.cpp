// MENDO's listing takes the setting's base names as the other tools' search
// does: letters in either case, "*" and "?" only themselves, and a base with
// a separator names nothing; a list it does not find it does not continue.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/mendo_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

namespace ts = testing_support;

namespace {

// The base is compared as plain text without regard to letter case. The uppercase base must still
// find the list and lead to the week 8 file, while the other three bases must leave the run with
// no list at all.
TEST(MendoBaseName, WildcardsAndSeparatorsInTheBaseMatchNoOtherName) {
  const std::vector<std::string> week1 = {
      "Zone,7,Testnet_Central,Fairhaven_NL,Ada_Ashgrove,7-000-000-0001,33600,CM",
      ",1,Lantern_BBS,Ashford_NL,Cora_Coldridge,7-000-000-1001,9600,XA"};
  std::vector<std::string> week2 = week1;
  week2.push_back(",2,Harbor_Board,Westfold_NL,Finn_Fernhill,7-000-000-1002,9600,CM");
  const std::string old_list = ts::fixture_list("January 1, 2027", "001", week1);
  const std::string new_list = ts::fixture_list("January 8, 2027", "008", week2);
  const std::string diff = ts::make_diff(old_list, new_list);
  // With no list found, the error joins the base and the default diff pattern, so "nodelist*" is
  // told as "nodelist*.* or nodediff.*", followed by both folders.
  auto none_found = [](const std::string& base, const ts::TempDir& dir) {
    return ts::mendo::failed_err(
        ts::mendo::no_list_error(base + ".* or nodediff.*", dir.path() + " or " + dir.file("d2")));
  };
  // A null `written` marks a case that must fail.
  const struct {
    const char* base;
    const char* err_line;
    const char* written;
    const char* why;
  } cases[] = {
      {"NODELIST", "\r\nnodelist.008 written\r\n", "nodelist.008", "letters in either case"},
      {"nodelist*", nullptr, nullptr, "a * is no wildcard"},
      {"nodelis?", nullptr, nullptr, "a ? is no wildcard"},
      {"d2/nodelist", nullptr, nullptr, "a base with a separator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ts::TempDir dir;
    std::filesystem::create_directory(dir.file("d2"));
    ts::write_file(dir.file("nodelist.001"), old_list);
    // This copy is what "d2/nodelist" would reach if the base were joined to the list folder as a
    // path.
    ts::write_file(dir.file("d2/nodelist.001"), old_list);
    ts::write_file(dir.file("d2/nodediff.008"), diff);
    const std::vector<std::string> before = ts::folder_names(dir.path());

    ts::RunOptions options;
    // TMPDIR is the list folder too, so a temporary file left behind would show in the names
    // compared below.
    options.env = {{"NL", dir.path() + ";" + dir.file("d2") + ";" + c.base},
                   {"TMPDIR", dir.path()}};
    const ts::RunResult result = ts::run_program(ts::mendo_program, options);

    if (c.written == nullptr) {
      EXPECT_EQ(result.err, none_found(c.base, dir));
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(ts::folder_names(dir.path()), before);
    } else {
      // The step line comes before this one, so the text is searched for; its leading line end
      // makes it match from the start of a line.
      EXPECT_NE(result.err.find(c.err_line), std::string::npos) << result.err;
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(ts::read_file(dir.file(c.written)), new_list);
    }
  }
}

}  // namespace
