// reduce_line on lines as the reader delivers them (KeepLineEnd::as_read).

#include "reducer/reducer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What reduce_line writes for `line`, each CR LF shown as the newline it
// stands for; a newline without its CR fails the test.
std::string reduce(const std::string& line) {
  std::string out(reducer::reduced_room, '\0');
  out.resize(static_cast<std::size_t>(reducer::reduce_line(line, out.data()) - out.data()));
  std::string shown;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')
      continue;
    EXPECT_TRUE(out[i] != '\n' || (i > 0 && out[i - 1] == '\r')) << "a bare LF at " << i;
    shown += out[i];
  }
  return shown;
}

TEST(ReduceLine, KeepsKeywordNumberAndSysop) {
  const struct {
    std::string line;
    std::string reduced;
    const char* why;
  } cases[] = {
      {",123,Name,Place,Sysop,Phone,Speed,Flags\n", ",123,-,-,Sysop,,,\n", "ordinary node"},
      {"Zone,1,Name,Place,Sysop\n", "Zone,1,-,-,Sysop\n,,,\n", "sysop takes the newline"},
      {"Zone,1,Name\n", "Zone,1,-,-,,,,\n", "newline goes with a skipped field"},
      {"Zone,1\n", "Zone,1\n,-,-,,,,\n", "number takes the newline"},
      {"\n", "\n,,-,-,,,,\n", "empty line"},
      {"", ",,-,-,,,,\n", "a piece with nothing in it"},
      {";Comment\n", ";Comment\n", "comment unchanged"},
      {";Comment", ";Comment", "comment without newline stays without"},
      {" ;x,1,a,b,c,p\n", " ;x,1,-,-,c,,,\n", "blank before ; is no comment"},
      {"Hub,2,a,b,c", "Hub,2,-,-,c,,,\n", "last line without newline"},
      {",123,Name,Place,Sysop,Phone\r\n", ",123,-,-,Sysop,,,\n", "CR LF, as read"},
      {"Zone,1,Name,Place,Sysop\r\n", "Zone,1,-,-,Sysop\n,,,\n", "sysop takes the CR LF"},
      {";Comment\r\n", ";Comment\n", "comment with CR LF"},
      {"Hub,2,a,b,c\r\r\n", "Hub,2,-,-,c\r\n,,,\n", "a CR before the CR LF is text"},
      {"Hub,2,a,b,c\r", "Hub,2,-,-,c\r,,,\n", "a last CR without LF is text"},
      {std::string("Pvt,9\0,a,b,S\0p,,\n", 18), std::string("Pvt,9\0,-,-,S\0p,,,\n", 18),
       "NUL is an ordinary character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(reduce(c.line), c.reduced);
  }
}

// The reduced form can be longer than its line; none of these may cut a field
// or write past the buffer.
TEST(ReduceLine, LongFieldsAreKeptWhole) {
  std::string keyword(1023, 'K');
  EXPECT_EQ(reduce(keyword), keyword + ",,-,-,,,,\n");

  std::string number(1021, '7');
  EXPECT_EQ(reduce("," + number + "\n"), "," + number + "\n,-,-,,,,\n");

  std::string sysop(1017, 'S');
  EXPECT_EQ(reduce("K,N,,," + sysop), "K,N,-,-," + sysop + ",,,\n");

  std::string third(340, 'a');
  std::string line = third + "," + third + ",,," + third;
  EXPECT_EQ(reduce(line), third + "," + third + ",-,-," + third + ",,,\n");

  std::string forty = "Firstname Middlename Lastname-Verylongxx";
  ASSERT_EQ(forty.size(), 40u);
  EXPECT_EQ(reduce(",1,S,P," + forty + ",1-2-3,9600,CM\n"), ",1,-,-," + forty + ",,,\n");
}

// Commas at every position of a machine word, among bytes that differ from
// a comma in one bit only ("-", "\xAC", "(", "."); and fields that end on
// either side of the first 64 bytes of the line and of 32 bytes.
TEST(ReduceLine, FindsCommasAtEveryOffset) {
  for (std::size_t k = 0; k < 80; ++k) {
    SCOPED_TRACE(k);
    std::string lead(k, k % 2 ? '-' : '\xAC');
    EXPECT_EQ(reduce(lead + ",(.,-,\xAC,Op-.(,x,y\n"), lead + ",(.,-,-,Op-.(,,,\n");
    EXPECT_EQ(reduce(",1,S,P," + lead + ",x\n"), ",1,-,-," + lead + ",,,\n");
  }
}

}  // namespace
