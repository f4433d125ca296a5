// Applying a nodediff and telling texts apart, on texts held in the test.

#include "updater/apply.h"
#include "updater/candidates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/nodelist/crc16.h"
#include "platform/files.h"
#include "tests/support/run_program.h"

using testing_support::read_file;
using testing_support::TempDir;
using updater::Applied;
using updater::ApplyFailure;

namespace {

// Gives its bytes at most `chunk` at a time, so that every line end falls
// at a block's edge in some run.
class StringSource final : public nl::ByteSource {
public:
  // SIZE_MAX as chunk sets no limit of its own, so a read is then bounded by the caller's capacity
  // and the bytes left.
  explicit StringSource(std::string bytes, std::size_t chunk = SIZE_MAX)
      : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::ptrdiff_t read_some(char* buffer, std::size_t capacity) override {
    if (capacity > chunk_)
      capacity = chunk_;
    // Takes the smaller of what is left and what is allowed: with 10 bytes, chunk 7 and a larger
    // buffer, the reads return 7, 3 and then 0, which is the end of the text. At the end at_
    // equals the size, a position std::string::copy accepts, so the last read copies nothing and
    // does not throw.
    std::size_t n = bytes_.size() - at_ < capacity ? bytes_.size() - at_ : capacity;
    bytes_.copy(buffer, n, at_);
    at_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

private:
  std::string bytes_;
  std::size_t chunk_;
  // Moves forward and is not reset, so a source serves one pass; the helpers below build new
  // sources for each call.
  std::size_t at_ = 0;
};

// The first line of a list whose contents are `rest` (CR LF lines), with its
// true check value, dated `date`.
std::string first_line(const std::string& date, const std::string& rest) {
  // Five digits and the closing null: a 16-bit sum is at most 65535, and smaller ones are padded,
  // so 42 becomes 00042.
  char value[6];
  std::snprintf(value, sizeof value, "%05u",
                static_cast<unsigned>(nl::crc16(0, rest.data(), rest.size())));
  return ";A Testnet Nodelist for Friday, " + date + " -- Day number 001 : " + value;
}

// Written with CR LF because first_line sums exactly these bytes. The first line and the closing
// Ctrl-Z are left out of the sum.
const std::string old_rest = "Zone,1,One,Nowhere,Sysop_One,000-0000,9600,CM\r\n"
                             ",2,Two,Nowhere,Sysop_Two,000-0000,9600,CM\r\n"
                             ",3,Three,Nowhere,Sysop_Three,000-0000,9600,CM\r\n";
const std::string new_rest = "Zone,1,One,Nowhere,Sysop_One,000-0000,9600,CM\r\n"
                             ",4,Four,Nowhere,Sysop_Four,000-0000,9600,CM\r\n"
                             ",3,Three,Nowhere,Sysop_Three,000-0000,9600,CM\r\n";
const std::string four_line = ",4,Four,Nowhere,Sysop_Four,000-0000,9600,CM";
const std::string old_first = first_line("January 3, 2025", old_rest);
const std::string new_first = first_line("January 10, 2025", new_rest);
const std::string old_list = old_first + "\r\n" + old_rest + "\x1A";
const std::string new_list = new_first + "\r\n" + new_rest + "\x1A";

struct Applying {
  updater::ApplyOutcome outcome;
  std::string written;
};

// Applies diff_text to old_text and returns the outcome with the bytes that reached the file. The
// cursors and the writer are static and outlive the sources and the file they are given, so each
// call has to start them again before use.
Applying apply_text(const std::string& old_text, const std::string& diff_text,
                    std::size_t chunk = SIZE_MAX) {
  TempDir dir;
  StringSource old_source(old_text, chunk), diff_source(diff_text, chunk);
  static nl::TextCursor old_cursor, diff_cursor;
  old_cursor.start(&old_source);
  diff_cursor.start(&diff_source);
  static updater::ListWriter writer;
  platform::NewFile file;
  // EXPECT and not ASSERT, since a failed ASSERT returns without a value and this function has one
  // to return.
  EXPECT_TRUE(file.create(dir.path(), ".MENDO-"));
  writer.begin(&file);
  Applying run;
  // The last argument is the old list's date, which the new first line has to be later than. It is
  // fixed, so old texts passed in should be dated January 3, 2025.
  run.outcome = updater::apply_diff(old_cursor, diff_cursor, writer, {2025, 1, 3});
  // Read even after a failure, when it may hold part of a list; the failing cases compare the
  // outcome alone. It has to come before discard.
  run.written = read_file(file.path());
  file.discard();
  return run;
}

// The first diff uses up the old list's four lines as D2, D1 and C1. substr(0, 47) is the Zone
// line, 45 characters and its CR LF, added back unchanged behind the new first line. Both cases
// expect the same new_list, so the LF-only texts must still come out with CR LF and a closing
// Ctrl-Z.
TEST(ApplyDiff, MakesTheNewListByteForByte) {
  const struct {
    std::string old_text;
    std::string diff;
    const char* why;
  } cases[] = {
      {old_list,
       old_first + "\r\nD2\r\nA2\r\n" + new_first + "\r\n" + new_rest.substr(0, 47) +
           "D1\r\nA1\r\n" + four_line + "\r\n" + "C1\r\n",
       "CR LF texts"},
      {old_first + "\n" +
           "Zone,1,One,Nowhere,Sysop_One,000-0000,9600,CM\n"
           ",2,Two,Nowhere,Sysop_Two,000-0000,9600,CM\n"
           ",3,Three,Nowhere,Sysop_Three,000-0000,9600,CM",
       old_first + "\nD1\nA1\n" + new_first + "\nC1\nD1\nA1\n" + four_line +
           "\nC1\n\x1Atrailing bytes after the Ctrl-Z",
       "LF-only texts, the old list's last line without its end, the diff ends at a Ctrl-Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // One byte at a time parts each CR from its LF, 2 and 7 shift the block edges through the
    // lines, and SIZE_MAX hands over the text at once.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{7}, SIZE_MAX}) {
      Applying run = apply_text(c.old_text, c.diff, chunk);
      EXPECT_EQ(run.outcome.applied, Applied::made) << "read " << chunk << " at a time";
      EXPECT_EQ(run.written, new_list) << "read " << chunk << " at a time";
    }
  }
}

TEST(ApplyDiff, EachCheckFails) {
  const std::string head = old_first + "\r\nD1\r\nA1\r\n" + new_first + "\r\n";
  const std::string good_tail = "C1\r\nD1\r\nA1\r\n" + four_line + "\r\n" + "C1\r\n";
  // line is the diff line of the command at fault, or one past the last when the commands end too
  // early: head and C1 make five lines, so the left-over list is reported at 6. Checks on the new
  // list's first line and sum give 0. The undated case cuts first_line at 52, which is 32
  // characters before the date, 1 for the x and 19 after it, so the colon and the true value stay;
  // other wording in first_line would move that cut.
  const struct {
    std::string diff;
    ApplyFailure failure;
    std::uint64_t line;
    const char* why;
  } cases[] = {
      {head + "C1\r\nX1\r\n", ApplyFailure::bad_command, 6, "no such command"},
      {head + good_tail + "\r\n", ApplyFailure::bad_command, 10, "an empty line at the end"},
      {head + "C1\r\nD1\r\nA2\r\n" + four_line + "\r\n", ApplyFailure::past_diff_end, 7,
       "an A past the diff's end"},
      {head + "C4\r\n", ApplyFailure::past_list_end, 5, "a C past the list's end"},
      {head + "C1\r\nD5\r\n", ApplyFailure::past_list_end, 6, "a D past the list's end"},
      {head + "C1\r\n", ApplyFailure::list_left_over, 6, "the old list not used to its end"},
      {old_first + "\r\nD1\r\nA1\r\n;A no value\r\nC3\r\n", ApplyFailure::no_crc, 0,
       "no check value in the new first line"},
      {old_first + "\r\nD1\r\nA1\r\n" + new_first + "\r\nC3\r\n", ApplyFailure::crc_mismatch, 0,
       "the contents do not sum to the value"},
      {old_first + "\r\nD1\r\nA1\r\n" + first_line("January 3, 2025", old_rest) + "\r\nC3\r\n",
       ApplyFailure::not_later, 0, "the same date"},
      {old_first + "\r\nD1\r\nA1\r\n;A undated : " + first_line("x", old_rest).substr(52) +
           "\r\nC3\r\n",
       ApplyFailure::not_later, 0, "no date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    for (std::size_t chunk : {std::size_t{3}, SIZE_MAX}) {
      Applying run = apply_text(old_list, c.diff, chunk);
      EXPECT_EQ(run.outcome.applied, Applied::failed) << "read " << chunk << " at a time";
      EXPECT_EQ(run.outcome.failure, c.failure) << "read " << chunk << " at a time";
      EXPECT_EQ(run.outcome.line, c.line) << "read " << chunk << " at a time";
    }
  }
}

TEST(ApplyDiff, LongLinesPassWhole) {
  // Longer than the block the cursor reads, with a lone CR that is text.
  std::string long_line = ";" + std::string(300000, 'x') + "\r" + std::string(9, 'y') + "\r\n";
  std::string rest = long_line + old_rest;
  std::string first = first_line("January 3, 2025", rest);
  // One long_line comes from the diff through A2 and the other from the old list through C4, so
  // both the added and the copied path carry it. If the lone CR ended a line, A2 would stop at the
  // x's and the y's would be read as a command.
  std::string made_rest = long_line + long_line + old_rest;
  std::string made_first = first_line("January 10, 2025", made_rest);
  std::string diff = first + "\r\nD1\r\nA2\r\n" + made_first + "\r\n" + long_line + "C4\r\n";
  Applying run = apply_text(first + "\r\n" + rest + "\x1A", diff);
  EXPECT_EQ(run.outcome.applied, Applied::made);
  EXPECT_EQ(run.written, made_first + "\r\n" + made_rest + "\x1A");
}

updater::TextClass classify(const std::string& text, updater::Candidate* found) {
  StringSource source(text);
  static std::optional<nl::LineReader> reader;
  // Builds a new reader for each text, so nothing read ahead from the last one remains. It is
  // given the address of the local source and must not be used after the return.
  reader.emplace(&source, nl::KeepLineEnd::as_read);
  return updater::classify_text(*reader, found);
}

TEST(ClassifyText, ByContentsAlone) {
  using updater::TextClass;
  // classify gets no file name, so the second line decides: a command there makes a diff, while
  // D2x, which is no command, leaves a list.
  const struct {
    std::string text;
    TextClass found;
    const char* why;
  } cases[] = {
      {old_list, TextClass::list, "a list"},
      {old_first + "\nD2\nA1\n" + new_first + "\n", TextClass::diff, "a diff"},
      {old_first + "\r\nA1\r\n" + new_first, TextClass::diff, "a diff adding first"},
      {";A Testnet Nodelist : 12345\r\n", TextClass::undated_list, "a list without a date"},
      {";A Testnet Nodelist for Friday, January 3, 2025\r\n", TextClass::not_a_list,
       "no check value"},
      {"\x1A", TextClass::not_a_list, "no line at all"},
      {old_first + "\r\nD2\r\nA1\r\n;A no date : 12345\r\n", TextClass::undated_diff,
       "the line added first has no date"},
      {";A no date : 1\r\nA1\r\n" + new_first, TextClass::undated_diff, "the base has no date"},
      {old_first + "\r\nD2\r\nX1\r\nA1\r\n" + new_first, TextClass::no_result,
       "a bad command before the first A"},
      {old_first + "\r\nD2\r\nC1\r\n", TextClass::no_result, "no A at all"},
      {old_first + "\r\nD2x\r\n", TextClass::list, "a second line that is no command"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    updater::Candidate found;
    EXPECT_EQ(classify(c.text, &found), c.found);
  }
  updater::Candidate diff;
  // The first A stands behind a C and a D here, and its line still gives result_date; date is that
  // of the diff's own first line.
  ASSERT_EQ(classify(old_first + "\r\nC1\r\nD1\r\nA1\r\n" + new_first + "\r\n", &diff),
            TextClass::diff);
  EXPECT_EQ(diff.date, (updater::Date{2025, 1, 3}));
  EXPECT_EQ(diff.result_date, (updater::Date{2025, 1, 10}));
  updater::Candidate list;
  ASSERT_EQ(classify(new_list, &list), TextClass::list);
  // A list adds nothing, so its added_line stays the default digest. Its first line and the line
  // the diff adds are both new_first, and must give equal digests though they were read from two
  // texts.
  EXPECT_EQ(list.added_line, updater::LineDigest{});
  EXPECT_EQ(list.first_line, diff.added_line);
}

}  // namespace
