#pragma once
// Applying a nodediff to the list it fits, in one pass over both, into a
// new list, with the checks that decide whether that list can be used.

#include <cstdint>

#include "common/text/text_cursor.h"
#include "updater/first_line.h"
#include "updater/list_writer.h"

namespace updater {

/// Why a diff that fits a list does not give a list.
enum class ApplyFailure {
  bad_command,     // a command line that is not A, C or D and a number above 0
  past_diff_end,   // an A wants more lines than the diff has
  past_list_end,   // a C or D wants more lines than the old list has
  list_left_over,  // the commands end before the old list does
  no_crc,          // the new first line gives no check value
  crc_mismatch,    // the new contents do not sum to that value
  not_later,       // the new date is not later than the old one (or missing)
};

/// How applying ended.
enum class Applied {
  made,         // the new list passed every check
  failed,       // a check failed: `failure` tells which
  old_unread,   // the old list could not be read to its end
  diff_unread,  // the diff could not be read to its end
  not_written,  // a write of the new list failed
};

struct ApplyOutcome {
  Applied applied = Applied::made;
  ApplyFailure failure = ApplyFailure::bad_command;
  /// The diff's line of the failing command (1 is its first line).
  std::uint64_t line = 0;
  /// The new list's first line value and the sum of its contents.
  std::uint16_t first_line_value = 0;
  std::uint16_t contents = 0;
};

/// Applies the diff `diff` reads, from its first line, to the list
/// `old_list` reads from its first line, writing the new list through `out`
/// (begun already; finished here). `old_date` is the old list's date. The
/// old list is read to its end whatever happens, so that a sum it gives
/// covers it all. The first lines of the two are taken to be equal: the
/// caller has compared them.
ApplyOutcome apply_diff(nl::TextCursor& old_list, nl::TextCursor& diff, ListWriter& out,
                        Date old_date);

/// Copies the text `text` reads to `out`: the same list written as DOS
/// text. False when a read failed (see the cursor) or a write did; `out` is
/// finished here.
bool copy_list(nl::TextCursor& text, ListWriter& out);

}  // namespace updater
