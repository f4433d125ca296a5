#pragma once
// Where a text MENDO reads comes from (a plain file as listed, a member of an
// archive, or a list it made), and reading it as DOS text, a piece at a
// time, from its first byte.

#include <cstdint>
#include <optional>
#include <string>

#include "common/text/line_reader.h"
#include "common/text/text_cursor.h"
#include "platform/stream.h"
#include "updater/archive/archive.h"
#include "updater/archive/member_source.h"
#include "updater/first_line.h"

namespace updater {

/// A text: the file at `path`, or its member number `member` (counted from
/// 0 among the regular members) when the file is an archive.
struct TextPlace {
  std::string path;
  int member = -1;
};

/// One text open for reading. Reading is through reader(), whose pieces
/// come as KeepLineEnd::as_read brings them.
class TextInput {
public:
  TextInput() = default;
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;
  ~TextInput() { close(); }

  /// Opens the text for reading through reader(); false when the file or
  /// the member cannot be reached.
  bool open(const TextPlace& place, nl::KeepLineEnd keep_line_end);
  /// Opens the text for reading through `cursor`, started on it here.
  bool open(const TextPlace& place, nl::TextCursor* cursor);
  nl::LineReader& reader() { return *reader_; }
  /// The plain file being read; none for a member.
  platform::File file() const { return file_; }
  /// Whether reading stopped on an error rather than at the text's end.
  bool failed() const { return reader_ && reader_->failed(); }
  void close();

private:
  bool open_bytes(const TextPlace& place);

  platform::File file_;
  ArchiveReader archive_;
  bool archive_open_ = false;
  MemberSource member_source_{&archive_};
  std::optional<nl::LineReader> reader_;
};

/// How a comparison of two texts ended.
enum class Compared { same, different, first_failed, second_failed };

/// Compares texts, reading each pair through the two inputs it holds
/// (their blocks are large: keep the object off the stack).
class TextComparison {
public:
  TextComparison() = default;
  TextComparison(const TextComparison&) = delete;
  TextComparison& operator=(const TextComparison&) = delete;

  /// Compares line `line_a` of one text with line `line_b` of another (0 is
  /// the first line), byte for byte, line ends left out.
  Compared compare_lines(const TextPlace& a, std::uint64_t line_a, const TextPlace& b,
                         std::uint64_t line_b);

  /// Whether two texts hold the same lines as read: line ends and the closing
  /// Ctrl-Z aside, so an LF-only copy of a list is the same list.
  Compared compare_texts(const TextPlace& a, const TextPlace& b);

  /// A digest of the lines of a text as compare_texts reads them: texts of
  /// equal digests are then compared. False when it cannot be read.
  bool digest_text(const TextPlace& place, LineDigest* digest);

private:
  Compared open_both(const TextPlace& a, const TextPlace& b);
  Compared failure_of(Compared otherwise) const;

  TextInput input_a_;
  TextInput input_b_;
};

}  // namespace updater
