// The pure parts of MENDO's reading: the first line's date, day number,
// check value and digest; the commands of a nodediff; the calendar.

#include "updater/commands.h"
#include "updater/first_line.h"

#include <gtest/gtest.h>

#include <string>

using updater::Command;
using updater::Date;
using updater::FirstLineScan;

namespace {

// The scan of `line`, fed in pieces of `piece_size` bytes.
FirstLineScan scan(const std::string& line, std::size_t piece_size = 1023) {
  FirstLineScan result;
  // substr clips the last piece, so the length need not divide evenly; an empty line feeds nothing
  // and reaches finish() alone.
  for (std::size_t at = 0; at < line.size(); at += piece_size)
    result.feed(std::string_view(line).substr(at, piece_size));
  // The end of the line is itself evidence: after "September 30, 2026" no further byte shows that
  // the year has just four digits, so a date there can be settled only here.
  result.finish();
  return result;
}

TEST(FirstLineScan, FindsTheFirstDateOfTheLine) {
  const struct {
    std::string line;
    bool dated;
    Date date;
    const char* why;
  } cases[] = {
      {";A FidoNet Nodelist for Friday, December 27, 1996 -- Day number 362 : 21696",
       true,
       {1996, 12, 27},
       "the usual first line"},
      {";A Othernet list for Friday, January 3, 1997 : 00001", true, {1997, 1, 3}, "one-digit day"},
      {";A list for MAY 09, 2025 : 1", true, {2025, 5, 9}, "month in capitals, leading zero"},
      {"June 1, 2020 and July 2, 2021", true, {2020, 6, 1}, "the first of two"},
      {"xJune 1, 2020", false, {}, "a month inside a word is no date"},
      {"June 32, 2020; July 2, 2021", true, {2021, 7, 2}, "day 32 is no date, the next is"},
      {"June 1,2020", false, {}, "the space after the comma is needed"},
      {"June  1, 2020", false, {}, "one space before the day"},
      {"June 1, 20201", false, {}, "a year of four digits, no more"},
      {"June 1, 202", false, {}, "a year of four digits, no fewer"},
      {"February 29, 1996", true, {1996, 2, 29}, "a leap day"},
      {"February 29, 1900", false, {}, "1900 was no leap year"},
      {"February 30, 1997 then March 1, 1997", false, {}, "the first date, not in the calendar"},
      {"September 30, 2026", true, {2026, 9, 30}, "the longest month at the very end"},
      {"Sept 30, 2026", false, {}, "no short names"},
      {"", false, {}, "empty line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // One byte at a time puts a cut at every position, five cuts within month names and years, and
    // 1023 passes each of these lines whole. The answer must not depend on the cuts.
    for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{1023}}) {
      FirstLineScan s = scan(c.line, piece);
      EXPECT_EQ(s.has_date(), c.dated) << "pieces of " << piece;
      if (c.dated) {
        EXPECT_EQ(s.date(), c.date) << "pieces of " << piece;
      }
    }
  }
}

// The date lies in the 98th piece, which starts at byte 97 * 1023 = 99231, so the scan must carry
// on through many pieces without a match. The blank before April matters, since a month inside a
// word is no date.
TEST(FirstLineScan, DateFarIntoALongLine) {
  std::string line(100000, 'x');
  line += " April 5, 2024 : 12345";
  FirstLineScan s = scan(line, 1023);
  ASSERT_TRUE(s.has_date());
  EXPECT_EQ(s.date(), (Date{2024, 4, 5}));
  EXPECT_TRUE(s.has_check_value());
  EXPECT_EQ(s.check_value(), 12345);
}

// Either of the two can be there without the other. The day number is compared as text, which is
// what keeps 003 apart from 3.
TEST(FirstLineScan, DayNumberAndCheckValue) {
  const struct {
    std::string line;
    const char* day_number;  // null: none
    bool has_value;
    unsigned value;
    const char* why;
  } cases[] = {
      {";A for Friday, December 27, 1996 -- Day number 362 : 21696", "362", true, 21696, "usual"},
      {";A Day number 003 : 2616", "003", true, 2616, "leading zeros kept"},
      {";A Day number 36 : 1", nullptr, true, 1, "two digits are no day number"},
      {";A day number 362 : 1", nullptr, true, 1, "the words as written"},
      {";A Day number 362", "362", false, 0, "no check value"},
      {";A x : 123456", nullptr, false, 0, "six digits are no check value"},
      {";A x : 65536", nullptr, false, 0, "above 65535"},
      {";A x :1", nullptr, false, 0, "the blank after the colon is needed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Pieces of four bytes spread the words "Day number", ten bytes long, over at least three
    // feeds.
    FirstLineScan s = scan(c.line, 4);
    EXPECT_EQ(s.has_day_number(), c.day_number != nullptr);
    if (c.day_number) {
      EXPECT_EQ(s.day_number(), c.day_number);
    }
    EXPECT_EQ(s.has_check_value(), c.has_value);
    if (c.has_value) {
      EXPECT_EQ(s.check_value(), c.value);
    }
  }
}

TEST(FirstLineScan, DigestTellsLinesApartWhateverThePieces) {
  std::string line = ";A Nodelist for Friday, December 27, 1996 : 21696";
  EXPECT_EQ(scan(line, 1).digest(), scan(line, 1023).digest());
  EXPECT_FALSE(scan(line).digest() == scan(line + " ").digest());
  std::string other = line;
  // Turns Nodelist into Nonelist: the length stays the same, so only the contents can tell the two
  // apart.
  other[5] = 'n';
  EXPECT_FALSE(scan(line).digest() == scan(other).digest());
  // The string is built by count because a literal holding just a zero byte would convert to an
  // empty string, making both sides the same input.
  EXPECT_FALSE(scan("").digest() == scan(std::string(1, '\0')).digest());
}

// The largest count is 2^64 - 1; one more must be refused, not wrapped to 0.
TEST(ParseCommand, LetterAndNumberAboveZero) {
  const struct {
    std::string line;
    bool ok;
    char letter;
    std::uint64_t count;
    const char* why;
  } cases[] = {
      {"A20", true, 'A', 20, "add"},
      {"C1", true, 'C', 1, "copy"},
      {"D332", true, 'D', 332, "delete"},
      {"A007", true, 'A', 7, "leading zeros"},
      {"A0", false, 0, 0, "zero lines"},
      {"A", false, 0, 0, "no number"},
      {"a5", false, 0, 0, "a small letter"},
      {"B5", false, 0, 0, "no such command"},
      {"A 5", false, 0, 0, "a blank inside"},
      {"A5 ", false, 0, 0, "a trailing blank"},
      {"A5\r", false, 0, 0, "a CR that is text"},
      {"", false, 0, 0, "an empty line"},
      {"C18446744073709551615", true, 'C', 18446744073709551615ull, "the largest count"},
      {"C18446744073709551616", false, 0, 0, "one more overflows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Command command;
    // A mismatch ends the whole test, not just this case, so the fields below are never read from
    // a command that failed to parse.
    ASSERT_EQ(updater::parse_command(c.line, &command), c.ok);
    if (c.ok) {
      EXPECT_EQ(command.letter, c.letter);
      EXPECT_EQ(command.count, c.count);
    }
  }
}

TEST(Calendar, DayOfYear) {
  EXPECT_EQ(updater::day_of_year({1997, 1, 3}), 3);
  EXPECT_EQ(updater::day_of_year({1996, 12, 27}), 362);
  EXPECT_EQ(updater::day_of_year({1996, 12, 31}), 366);
  EXPECT_EQ(updater::day_of_year({1997, 12, 31}), 365);
  // 31 + 29 + 1 = 61: 2000 is divisible by 400 and so has a leap day, unlike 1900.
  EXPECT_EQ(updater::day_of_year({2000, 3, 1}), 61);
  EXPECT_FALSE(updater::is_calendar_date(1997, 4, 31));
  EXPECT_TRUE(updater::is_calendar_date(2000, 2, 29));
  EXPECT_FALSE(updater::is_calendar_date(1900, 2, 29));
  // Out of range, not taken modulo anything: 257 is 1 in a byte.
  EXPECT_FALSE(updater::is_calendar_date(1997, 1, 257));
  EXPECT_FALSE(updater::is_calendar_date(1997, 13, 1));
  EXPECT_FALSE(updater::is_calendar_date(1997, 0, 1));
  // The year decides before month and day; comparing days of the year, 3 against 362, would give
  // the opposite answer. apply_diff() relies on this order to refuse a list that is not later.
  EXPECT_TRUE((Date{1997, 1, 3}) > (Date{1996, 12, 27}));
}

}  // namespace
