#include "updater/apply.h"

namespace updater {

namespace {

// Copies one line of `from` to `out`; false when `from` has no more lines.
bool copy_line(nl::LineReader& from, ListWriter& out) {
  std::string_view piece;
  if (!from.next(&piece))
    return false;
  out.write_piece(piece);
  while (out.in_line()) {
    if (!from.next(&piece)) {
      out.end_line();
      break;
    }
    out.write_piece(piece);
  }
  return true;
}

bool skip_line(nl::LineReader& from) {
  std::string_view piece;
  if (!from.next(&piece))
    return false;
  while (piece.back() != '\n' && from.next(&piece)) {
  }
  return true;
}

}  // namespace

bool next_command(nl::LineReader& diff, Command* command, bool* at_end) {
  std::string_view piece;
  if (!diff.next(&piece)) {
    *at_end = true;
    return false;
  }
  *at_end = false;
  // A piece without its line end is the text's last, or a part of a longer
  // line than any command.
  if (piece.back() != '\n' && piece.size() >= nl::line_capacity)
    return false;
  if (piece.back() == '\n') {
    piece.remove_suffix(1);
    if (!piece.empty() && piece.back() == '\r')
      piece.remove_suffix(1);
  }
  return parse_command(piece, command);
}

namespace {

ApplyOutcome failed(ApplyFailure failure, std::uint64_t line) {
  ApplyOutcome outcome;
  outcome.applied = Applied::failed;
  outcome.failure = failure;
  outcome.line = line;
  return outcome;
}

ApplyOutcome run(nl::LineReader& old_list, nl::LineReader& diff, ListWriter& out) {
  if (!skip_line(diff))
    return failed(ApplyFailure::bad_command, 2);
  std::uint64_t line = 1;
  for (;;) {
    Command command;
    bool at_end;
    ++line;
    if (!next_command(diff, &command, &at_end)) {
      if (!at_end)
        return failed(ApplyFailure::bad_command, line);
      break;
    }
    std::uint64_t command_line = line;
    switch (command.letter) {
    case 'A':
      for (std::uint64_t i = 0; i < command.count; ++i, ++line)
        if (!copy_line(diff, out))
          return failed(ApplyFailure::past_diff_end, command_line);
      break;
    case 'C':
      for (std::uint64_t i = 0; i < command.count; ++i)
        if (!copy_line(old_list, out))
          return failed(ApplyFailure::past_list_end, command_line);
      break;
    default:
      for (std::uint64_t i = 0; i < command.count; ++i)
        if (!skip_line(old_list))
          return failed(ApplyFailure::past_list_end, command_line);
      break;
    }
    if (out.failed())
      return ApplyOutcome{Applied::not_written};
  }
  std::string_view piece;
  if (old_list.next(&piece))
    return failed(ApplyFailure::list_left_over, line);
  return ApplyOutcome{};
}

}  // namespace

ApplyOutcome apply_diff(nl::LineReader& old_list, nl::LineReader& diff, ListWriter& out,
                        Date old_date) {
  ApplyOutcome outcome = run(old_list, diff, out);
  old_list.skip_rest();
  bool written = out.finish();
  // A read error explains a check that failed on a text cut short.
  if (old_list.failed())
    return ApplyOutcome{Applied::old_unread};
  if (diff.failed())
    return ApplyOutcome{Applied::diff_unread};
  if (!written)
    return ApplyOutcome{Applied::not_written};
  if (outcome.applied != Applied::made)
    return outcome;
  const nl::NodelistCrc& crc = out.crc();
  if (!crc.has_value())
    return failed(ApplyFailure::no_crc, 0);
  if (!crc.matches()) {
    outcome = failed(ApplyFailure::crc_mismatch, 0);
    outcome.first_line_value = crc.first_line_value();
    outcome.contents = crc.contents();
    return outcome;
  }
  if (!out.first_line().has_date() || !(out.first_line().date() > old_date))
    return failed(ApplyFailure::not_later, 0);
  outcome.contents = crc.contents();
  outcome.first_line_value = crc.first_line_value();
  return outcome;
}

bool copy_list(nl::LineReader& text, ListWriter& out) {
  std::string_view piece;
  while (text.next(&piece))
    out.write_piece(piece);
  bool written = out.finish();
  return written && !text.failed();
}

}  // namespace updater
