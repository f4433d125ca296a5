// The bundled sample nodelist, as the README runs it.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/crc16_bitwise.h"
#include "tests/support/run_program.h"
#include "tests/support/tool_texts.h"

using testing_support::check_value_text;
using testing_support::crc16_bitwise;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::selde::summary_text;

namespace {

const std::string sample = NL_SOURCE_DIR "/sample/nodelist.358";

// Guards the bytes a checkout or an editor could change: CR LF on every line
// and the closing Ctrl-Z.
TEST(StatsSample, KeepsItsDosBytes) {
  const std::string bytes = read_file(sample);
  ASSERT_GT(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "\r\n\x1a");
  for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
    ASSERT_EQ(bytes[at - 1], '\r') << "a bare LF at offset " << at;
}

// The first line ends in the CRC-16 of everything after it, up to the
// Ctrl-Z: a change to the sample must write its new value there.
TEST(StatsSample, CarriesTheCheckValueOfItsContents) {
  const std::string bytes = read_file(sample);
  const std::size_t first_end = bytes.find("\r\n");
  const std::size_t ctrl_z = bytes.find('\x1a');
  ASSERT_NE(first_end, std::string::npos);
  ASSERT_NE(ctrl_z, std::string::npos);
  const std::string first = bytes.substr(0, first_end);
  ASSERT_GE(first.size(), 8u);
  EXPECT_EQ(first.substr(first.size() - 8),
            check_value_text(crc16_bitwise(bytes.substr(first_end + 2, ctrl_z - first_end - 2))))
      << first;
}

// Counted apart from SELDE, from the first field of every line of the list.
TEST(StatsSample, Summary) {
  RunOptions options;
  options.args = {"-Summary"};
  options.stdin_path = sample;
  auto result = run_program(SELDE_PATH, options);
  EXPECT_EQ(result.out, summary_text({.zones = 4,
                                      .regions = 9,
                                      .hosts = 18,
                                      .hubs = 14,
                                      .pvt = 9,
                                      .hold = 5,
                                      .down = 6,
                                      .normal = 138}));
  EXPECT_EQ(result.status, 0);

  options.args = {"-Zone"};
  result = run_program(SELDE_PATH, options);
  for (const char* zone_nodes : {"    Zone: 1\r\n        Region = 3\r\n        Host   = 7\r\n"
                                 "        Hub    = 5\r\n        Nodes  = 61\r\n",
                                 "    Zone: 4\r\n        Region = 2\r\n        Host   = 2\r\n"
                                 "        Hub    = 1\r\n        Nodes  = 15\r\n"}) {
    EXPECT_NE(result.out.find(zone_nodes), std::string::npos) << zone_nodes;
  }
}

}  // namespace
