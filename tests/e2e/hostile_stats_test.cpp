// SELDE on hostile standard input: NUL and 8-bit bytes, lines at the
// 1023-character limit, stray Ctrl-Z, nothing at all. It counts and reports
// or says why not; it never crashes or hangs.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::run_selde;
using testing_support::RunResult;
using testing_support::selde::banner;
using testing_support::selde::summary_text;
using testing_support::selde::trailer;

namespace {

// The -Zone report of one Zone line whose number field is `number`,
// followed by `normal` ordinary nodes.
std::string zone_report(const std::string& number, int normal) {
  return "    Zone: " + number + "\r\n" +
         crlf("        Region = 0\n        Host   = 0\n        Hub    = 0\n        Nodes  = " +
              std::to_string(normal) +
              "\n        (Pvt   = 0)\n        (Hold  = 0)\n        (Down  = 0)\n" +
              "        (Normal= " + std::to_string(normal) + ")\n") +
         summary_text({.zones = 1, .normal = normal});
}

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int v : values)
    text += static_cast<char>(v);
  return text;
}

TEST(HostileStats, OddBytesAndLineLimits) {
  const std::string odd = bytes({0x00, 0xE9, 0xFF, 0x80, 0x00, 0x7F, 0x1B});
  const std::string x1018(1018, 'x');
  const struct {
    std::string input;
    std::string expected;  // standard output at -Zone
    const char* why;
  } cases[] = {
      {"Zone," + odd + ",Name\n" + odd + "\n", zone_report(odd, 1),
       "NUL and 8-bit bytes in the number field reach the heading whole"},
      {"Zone,1" + odd + "2\r\n,1\r\n", zone_report("1" + odd + "2", 1), "the same with CR LF"},
      {std::string("Zo\0ne,1\n", 8), summary_text({.normal = 1}),
       "a NUL inside the keyword makes an ordinary node"},
      {"Zone,\xE9\n\xC4,1\n", zone_report("\xE9", 1), "an 8-bit keyword is no keyword"},
      // "Zone," and the x's make lines of 1023, 1024 and 1025 characters; the
      // line keeps its first 1023 and still counts once.
      {"Zone," + x1018 + "\n,1\n", zone_report(x1018, 1), "a line of 1023 characters, LF"},
      {"Zone," + x1018 + "\r\n,1\r\n", zone_report(x1018, 1),
       "a line of 1023 characters, its CR LF just past the limit"},
      {"Zone," + x1018.substr(1) + "\r\n,1\r\n", zone_report(x1018.substr(1), 1),
       "a line of 1022 characters: the CR falls on the 1023rd"},
      {"Zone," + x1018.substr(1) + "\n,1\n", zone_report(x1018.substr(1), 1),
       "a line of 1022 characters, LF"},
      {"Zone," + x1018 + "y\n,1\n", zone_report(x1018, 1), "a line of 1024 characters, LF"},
      {"Zone," + x1018 + "y\r\n,1\r\n", zone_report(x1018, 1), "a line of 1024 characters, CR LF"},
      {"Zone," + x1018 + "yz\r\n,1\r\n", zone_report(x1018, 1), "a line of 1025 characters, CR LF"},
      {"\x1aZone,1\n,1\n", summary_text({}), "a Ctrl-Z at the start: nothing is read"},
      {"Zone,1\n,1\x1a\n,2\nZone,2\n", zone_report("1", 1),
       "a Ctrl-Z in the middle ends the input there"},
      {"Zone,1\r\n,1\r\n\x1a", zone_report("1", 1), "a Ctrl-Z at the end adds nothing"},
      {"Zone,1\r\n,1\r\n\x1a\x1a", zone_report("1", 1), "two Ctrl-Z at the end"},
      {"Zone,1\n\x1a,1\n\x1a,2\n", zone_report("1", 0), "two Ctrl-Z, the second never read"},
      {"", summary_text({}), "an empty file"},
      {"\r", summary_text({.normal = 1}), "a lone CR is a line of its own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    RunResult result = run_selde({"-Zone"}, c.input);
    EXPECT_EQ(result.out, c.expected);
    EXPECT_EQ(result.err, banner + trailer);
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
