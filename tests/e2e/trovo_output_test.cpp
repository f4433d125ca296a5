// TROVO's output through the real program: the plain line, the blocks of
// -Full and the JSON of -Json byte for byte or member by member, JSON that
// stays valid whatever bytes the list holds, and the internet addresses
// from each form of connection flag and each source of a host.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/json_value.h"
#include "tests/support/run_program.h"
#include "tests/support/run_tool.h"
#include "tests/support/tool_texts.h"

using testing_support::crlf;
using testing_support::JsonValue;
using testing_support::parse_json;
using testing_support::run_on_nodelist;
using testing_support::RunResult;
using testing_support::trovo_program;

namespace {

// The first three tests read this list, and their expected texts repeat its fields, so an edit
// here must be carried into them. The Zone, Region, Host and Hub lines stand above the nodes in
// that order, which gives node 1042 a chain of four uplinks. Node 1043 ends after its name, so its
// place and all later fields are missing. Node 1044 has ",,XA," after its speed of 300: three
// flags, of which the first and the last are empty.
const std::string list =
    ";A Test nodelist for Friday, January 2, 2026 -- Day number 002 : 00000\r\n"
    "Zone,2,Zone_Two,Zurich,Zed_Admin,1-000-000-0002,300,CM\r\n"
    "Region,50,Region_Fifty,Moscow,Reg_Coord,1-000-000-0050,300,CM\r\n"
    "Host,5020,Moscow_Net,Moscow,Hank_Host,1-000-000-5020,300,CM\r\n"
    "Hub,100,Hub_One,Moscow,Hugo_Hub,1-000-000-0100,300,CM\r\n"
    ",1042,Some_Station,Moscow,Ivan_Petrov,-Unpublished-,300,CM,IBN,INA:bbs.example.org\r\n"
    ",1043,Short_Line\r\n"
    ",1044,Empty_Flags,Moscow,Ed_Empty,-Unpublished-,300,,XA,\r\n";

TEST(TrovoOutput, PlainIsTheAddressAndTheLineAsRead) {
  RunResult result = run_on_nodelist(trovo_program, list, {"2:5020/1042", "2:5020/1043"});
  // The address and one blank go ahead of the untouched line. A node's line begins with the comma
  // after its empty keyword, hence "2:5020/1042 ,1042". The short line gets no commas for the
  // fields it lacks.
  EXPECT_EQ(result.out,
            "2:5020/1042 ,1042,Some_Station,Moscow,Ivan_Petrov,-Unpublished-,300,CM,IBN,"
            "INA:bbs.example.org\r\n"
            "2:5020/1043 ,1043,Short_Line\r\n");
}

// The term 2:2 finds the Zone line itself, shown as 2:2/0. Its block has no uplink line, since
// nothing stands above a zone, and no internet line, since CM is not a connection flag.
TEST(TrovoOutput, FullIsABlockAnEntryApartByABlankLine) {
  RunResult result =
      run_on_nodelist(trovo_program, list, {"-Full", "2:2", "2:5020/1042", "2:5020/1043"});
  // Underscores become blanks in the system, place and sysop fields, and a node's empty keyword is
  // shown as "(node)". A field without a value leaves its bare label with no blanks after it, as
  // the block of 1043 shows. Blank lines stand between blocks and not after the last one, so the
  // whole text is compared at once.
  EXPECT_EQ(result.out, crlf("2:2/0\n"
                             "  keyword   Zone\n"
                             "  system    Zone Two\n"
                             "  place     Zurich\n"
                             "  sysop     Zed Admin\n"
                             "  phone     1-000-000-0002\n"
                             "  speed     300\n"
                             "  flags     CM\n"
                             "\n"
                             "2:5020/1042\n"
                             "  keyword   (node)\n"
                             "  system    Some Station\n"
                             "  place     Moscow\n"
                             "  sysop     Ivan Petrov\n"
                             "  phone     -Unpublished-\n"
                             "  speed     300\n"
                             "  flags     CM,IBN,INA:bbs.example.org\n"
                             "  uplink    2:5020/100 (Hub), 2:5020/0 (Host), 2:50/0 (Region), "
                             "2:2/0 (Zone)\n"
                             "  internet  binkp bbs.example.org:24554\n"
                             "\n"
                             "2:5020/1043\n"
                             "  keyword   (node)\n"
                             "  system    Short Line\n"
                             "  place\n"
                             "  sysop\n"
                             "  phone\n"
                             "  speed\n"
                             "  flags\n"
                             "  uplink    2:5020/100 (Hub), 2:5020/0 (Host), 2:50/0 (Region), "
                             "2:2/0 (Zone)\n"));
  EXPECT_EQ(result.status, 0);
}

// The texts of a JSON array's items, in their order. An item of another kind fails the test but is
// still added, because gtest's fatal assertions cannot be used in a function that returns a value.
std::vector<std::string> strings(const JsonValue& array) {
  std::vector<std::string> texts;
  for (const JsonValue& item : array.items) {
    EXPECT_EQ(item.kind, JsonValue::Kind::string);
    texts.push_back(item.text);
  }
  return texts;
}

// Each line of -Json output, parsed; a line that is no JSON fails the test.
std::vector<JsonValue> json_lines(const std::string& out) {
  std::vector<JsonValue> values;
  // Each step cuts one line at its CR LF and goes on two bytes later. A tail without CR LF would
  // never be parsed here, which is why the end of the output is checked after the loop; that check
  // also fails on empty output.
  for (std::size_t at = 0, end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2) {
    auto value = parse_json(out.substr(at, end - at));
    // A line that does not parse is reported and left out, so the result is then shorter than the
    // output. Callers check the number of entries before they index them.
    EXPECT_TRUE(value.has_value()) << out.substr(at, end - at);
    if (value)
      values.push_back(*value);
  }
  EXPECT_TRUE(out.ends_with("\r\n"));
  return values;
}

TEST(TrovoOutput, JsonMemberByMember) {
  RunResult result =
      run_on_nodelist(trovo_program, list, {"-Json", "2:5020/1042", "2:5020/1043", "2:5020/1044"});
  std::vector<JsonValue> entries = json_lines(result.out);
  ASSERT_EQ(entries.size(), 3u);
  // Every entry must have these eleven members, the short line's entry too: a reader of the JSON
  // need not test whether a member is there.
  const std::vector<std::string> members = {"address", "keyword", "number",  "name",
                                            "place",   "sysop",   "phone",   "speed",
                                            "flags",   "uplink",  "internet"};
  for (const JsonValue& entry : entries)
    EXPECT_EQ(entry.member_names(), members);

  // Unlike -Full, the JSON keeps the fields as the list has them: underscores stay, and a node's
  // keyword is an empty text, not "(node)".
  const JsonValue& node = entries[0];
  EXPECT_EQ(node["address"].text, "2:5020/1042");
  EXPECT_EQ(node["keyword"].text, "");
  EXPECT_EQ(node["number"].text, "1042");
  EXPECT_EQ(node["name"].text, "Some_Station");
  EXPECT_EQ(node["place"].text, "Moscow");
  EXPECT_EQ(node["sysop"].text, "Ivan_Petrov");
  EXPECT_EQ(node["phone"].text, "-Unpublished-");
  EXPECT_EQ(node["speed"].text, "300");
  EXPECT_EQ(strings(node["flags"]), (std::vector<std::string>{"CM", "IBN", "INA:bbs.example.org"}));
  const JsonValue& uplink = node["uplink"];
  // Fatal, because the loop below indexes four items. The nearest uplink comes first: Hub, Host,
  // Region, Zone.
  ASSERT_EQ(uplink.items.size(), 4u);
  const char* expected_uplink[][2] = {
      {"2:5020/100", "Hub"}, {"2:5020/0", "Host"}, {"2:50/0", "Region"}, {"2:2/0", "Zone"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(uplink.items[i].member_names(), (std::vector<std::string>{"address", "keyword"}));
    EXPECT_EQ(uplink.items[i]["address"].text, expected_uplink[i][0]);
    EXPECT_EQ(uplink.items[i]["keyword"].text, expected_uplink[i][1]);
  }
  const JsonValue& internet = node["internet"];
  ASSERT_EQ(internet.items.size(), 1u);
  EXPECT_EQ(internet.items[0].member_names(),
            (std::vector<std::string>{"protocol", "host", "port", "source"}));
  EXPECT_EQ(internet.items[0]["protocol"].text, "binkp");
  EXPECT_EQ(internet.items[0]["host"].text, "bbs.example.org");
  // The kind is checked apart from the text, since a quoted "24554" would have the same digits.
  EXPECT_EQ(internet.items[0]["port"].kind, JsonValue::Kind::number);
  EXPECT_EQ(internet.items[0]["port"].text, "24554");
  EXPECT_EQ(internet.items[0]["source"].text, "INA");

  // A short line: the fields it lacks are empty texts; no flags at all.
  EXPECT_EQ(entries[1]["name"].text, "Short_Line");
  EXPECT_EQ(entries[1]["place"].kind, JsonValue::Kind::string);
  EXPECT_EQ(entries[1]["speed"].text, "");
  EXPECT_EQ(entries[1]["flags"].kind, JsonValue::Kind::array);
  EXPECT_TRUE(entries[1]["flags"].items.empty());
  EXPECT_TRUE(entries[1]["internet"].items.empty());
  // Empty flags are flags too.
  EXPECT_EQ(strings(entries[2]["flags"]), (std::vector<std::string>{"", "XA", ""}));
}

TEST(TrovoOutput, JsonStaysValidAndUtf8WhateverTheBytes) {
  const std::string name = "Caf\xe9_\"Quote\"\\Back";
  // The length is given because the text ends in a NUL, at which a plain C string would stop:
  // "Tab", the tab and "here" make 8 bytes, the six escapes after them bring it to 14.
  const std::string place("Tab\there\x01\x1f\x7f\xff\x80\0", 14);
  // The bytes c3 a9 must come back as two characters. A tool that joined them into one e9 would
  // return a shorter text and fail the comparison at the end.
  const std::string sysop = "Jos\xe9_\xc3\xa9";  // Latin-1 and UTF-8 bytes alike
  // None of the three texts holds a comma, a CR or an LF, so the line keeps its fields whatever
  // other bytes they carry.
  const std::string weird = "Zone,2,Zone_Two,Zurich,Zed_Admin,1-000-000-0002,300,CM\r\n,1," + name +
                            "," + place + "," + sysop + ",1-000-000-0001,300,CM\r\n";
  RunResult result = run_on_nodelist(trovo_program, weird, {"-J", "2:2/1"});
  // Nothing but ASCII: every byte of 0x80 and above is escaped.
  for (char c : result.out)
    EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_NE(result.out.find("Caf\\u00e9_\\\"Quote\\\"\\\\Back"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Tab\\u0009here\\u0001\\u001f\x7f\\u00ff\\u0080\\u0000"),
            std::string::npos)
      << result.out;
  std::vector<JsonValue> entries = json_lines(result.out);
  ASSERT_EQ(entries.size(), 1u);
  // Each byte read as Latin-1 comes back as it was.
  EXPECT_EQ(entries[0]["name"].text, name);
  EXPECT_EQ(entries[0]["place"].text, place);
  EXPECT_EQ(entries[0]["sysop"].text, sysop);
}

// One entry with `name`, `phone` and `flags`, its internet addresses as
// -Json gives them: "protocol host port source", "; " between.
std::string internet_of(const std::string& name, const std::string& phone,
                        const std::string& flags) {
  const std::string one = "Zone,1,Zone_One,P,S,1-000-000-0001,300,CM\r\n,1," + name +
                          ",Place,Sysop," + phone + ",300," + flags + "\r\n";
  RunResult result = run_on_nodelist(trovo_program, one, {"-J", "1:1/1"});
  std::vector<JsonValue> entries = json_lines(result.out);
  // A marker that no case expects. An empty text would not do, as it is the right answer for an
  // entry without addresses.
  if (entries.size() != 1)
    return "(no entry)";
  std::string text;
  for (const JsonValue& address : entries[0]["internet"].items) {
    if (!text.empty())
      text += "; ";
    // A host or source may be null, which is spelled out here so that it cannot pass for an empty
    // text.
    auto shown = [](const JsonValue& v) {
      return v.kind == JsonValue::Kind::null ? std::string("null") : v.text;
    };
    text += address["protocol"].text + " " + shown(address["host"]) + " " + address["port"].text +
            " " + shown(address["source"]);
  }
  return text;
}

// The cases fix the order in which a host is sought: the flag's own, then INA, then another flag;
// and the system name goes before the phone. Several INA hosts give one address each.
TEST(TrovoOutput, InternetAddressesFromEachFlagFormAndHostSource) {
  // Neither default can give a host: the name has an underscore and a single label, and the phone
  // does not begin with 000-. A host in the result therefore comes from what the case itself sets.
  const std::string name = "Some_Station", phone = "1-000-000-0001";
  const struct {
    std::string name, phone, flags;
    // Repeats are judged by protocol, host and port without the source: in
    // "IBN:a.example,INA:a.example,IBN" the last flag would give a.example 24554 from INA, but the
    // first already gave it, so one address with source "flag" remains.
    std::string expected;
    const char* why;
  } cases[] = {
      {name, phone, "IBN", "binkp null 24554 null", "bare: no host anywhere"},
      {name, phone, "IBN:24555", "binkp null 24555 null", "a port alone"},
      {name, phone, "IBN:99999", "", "a port out of range: no address at all"},
      {name, phone, "IBN:0", "", "port 0 neither"},
      {name, phone, "IBN:h.example", "binkp h.example 24554 flag", "a host"},
      {name, phone, "IBN:h.example:24555", "binkp h.example 24555 flag", "a host and a port"},
      {name, phone, "IBN:[2001:db8::1]", "binkp 2001:db8::1 24554 flag", "IPv6 in brackets"},
      {name, phone, "IBN:[2001:db8::1]:24555", "binkp 2001:db8::1 24555 flag",
       "IPv6 in brackets with a port"},
      {name, phone, "IBN:2001:db8::1", "binkp 2001:db8::1 24554 flag",
       "two or more colons: a host as a whole"},
      {name, phone, "IBN,INA:a.example,INA:b.example:8080",
       "binkp a.example 24554 INA; binkp b.example 24554 INA",
       "INA repeated, and its port left out"},
      {name, phone, "IBN:24555,INA:a.example", "binkp a.example 24555 INA",
       "the flag's port on the INA host"},
      {name, phone, "IBN:h.example,ITN",
       "binkp h.example 24554 flag; telnet h.example 23 other flag", "a host from another flag"},
      {name, phone, "ITN,IBN:h.example",
       "telnet h.example 23 other flag; binkp h.example 24554 flag", "that flag coming later"},
      {name, phone, "IBN:h.example,INA:a.example,ITN",
       "binkp h.example 24554 flag; telnet a.example 23 INA", "INA before another flag"},
      {"bbs.example.org", phone, "IBN", "binkp bbs.example.org 24554 name", "a system name"},
      {"10.1.2.3", phone, "IBN", "binkp 10.1.2.3 24554 name", "a dotted IPv4 name"},
      {"Some_BBS.example.org", phone, "IBN", "binkp null 24554 null", "no underscore in a host"},
      {"bbs.example.o1", phone, "IBN", "binkp null 24554 null", "the last label is letters"},
      {"example", phone, "IBN", "binkp null 24554 null", "two labels at least"},
      {name, "000-192-168-1-10", "IFC", "ifcico 192.168.1.10 60179 phone", "a 000- phone"},
      {name, "000-0-0-0-0", "IFC", "ifcico null 60179 null", "but not 000-0-0-0-0"},
      {name, "000-256-1-1-1", "IFC", "ifcico null 60179 null", "nor a number over 255"},
      {"bbs.example.org", "000-192-168-1-10", "IBN", "binkp bbs.example.org 24554 name",
       "the name before the phone"},
      {name, phone, "CM,XA,INA:a.example", "", "no connection flag, no address"},
      {name, phone, "ibn:h.example", "binkp h.example 24554 flag", "a lower-case flag"},
      {name, phone, "IBN:h.example,IBN:h.example", "binkp h.example 24554 flag",
       "the same address twice: once"},
      {name, phone, "IBN,IBN", "binkp null 24554 null", "no host twice: once"},
      {name, phone, "IBN,INA:a.example,INA:a.example", "binkp a.example 24554 INA",
       "one INA host twice: once"},
      {name, phone, "IBN:a.example,INA:a.example,IBN", "binkp a.example 24554 flag",
       "an INA host that a flag already gave"},
      {name, phone, "IFC:h.example,ITN:h.example,IVM:h.example,IFT:h.example",
       "ifcico h.example 60179 flag; telnet h.example 23 flag; vmodem h.example 3141 flag; "
       "ftp h.example 21 flag",
       "each protocol's default port"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The joined text is compared whole, so the number of addresses and their order, that of the
    // flags, count too.
    EXPECT_EQ(internet_of(c.name, c.phone, c.flags), c.expected);
  }
}

// An IPv6 host is put back in its brackets here, since its colons would otherwise run into the
// port; the JSON gives it without them.
TEST(TrovoOutput, FullInternetLines) {
  const std::string one =
      "Zone,1,Zone_One,P,S,1-000-000-0001,300,CM\r\n"
      ",1,Some_Station,Place,Sysop,1-000-000-0001,300,IBN:[2001:db8::1]:24555,ITN,INA:a.example\r\n"
      ",2,Some_Station,Place,Sysop,1-000-000-0001,300,IBN\r\n";
  RunResult result = run_on_nodelist(trovo_program, one, {"-F", "1:1/*"});
  EXPECT_NE(result.out.find(crlf("  internet  binkp [2001:db8::1]:24555\n"
                                 "  internet  telnet a.example:23\n")),
            std::string::npos)
      << result.out;
  // Node 2 comes last in the list, so its block ends the output. Its bare IBN finds no host, and
  // the line then leaves out the port as well, where the JSON would still give 24554.
  EXPECT_TRUE(result.out.ends_with(crlf("  internet  binkp no address listed\n"))) << result.out;
}

}  // namespace
