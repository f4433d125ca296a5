/*
 * Checks that printable_name puts a question mark for each byte below the blank and for DEL, and
 * passes the rest, 8-bit bytes included.
 */
#include "common/text/printable_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintableName, ControlBytesPrintAsQuestionMarksAndEveryOtherByteAsItIs) {
  using namespace std::string_literals;
  // Replacement is byte for byte, so the printed name keeps its length: CR LF CR LF before "done!"
  // gives four question marks. Only the row with a NUL needs the s suffix, which keeps its four
  // bytes.
  const struct {
    const char* why;
    std::string name;
    std::string printed;
  } cases[] = {
      {"a plain name", "nodelist.365", "nodelist.365"},
      {"no name", "", ""},
      {"a line feed and a carriage return, which would begin lines of their own",
       "evil\nnodelist.999 written\r\n\r\ndone!", "evil?nodelist.999 written????done!"},
      {"an escape sequence that would move the cursor", "nodediff.\x1b[2J", "nodediff.?[2J"},
      {"a NUL and the last byte below the blank", "a\0b\x1f"s, "a?b?"},
      {"DEL", "x\x7fy", "x?y"},
      {"a backspace and a tab", "\bdone!\tx", "?done!?x"},
      {"the blank and the last printable byte stay", " ~", " ~"},
      {"8-bit bytes stay, a code page's and UTF-8's", "N\x9a\xff\xc3\xa9.001",
       "N\x9a\xff\xc3\xa9.001"},
      {"the byte after DEL stays", "\x80", "\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(nl::printable_name(c.name), c.printed);
  }
}

}  // namespace
