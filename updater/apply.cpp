/*
 * Builds a new nodelist from an old one and a diff in a single forward run over both. run()
 * carries out the diff's commands in order, while the writer gathers the CRC and the first line's
 * date. apply_diff() then judges the result once out.finish() has been called, ranking read and
 * write errors above what run() reported.
 */
#include "updater/apply.h"

#include "updater/commands.h"

namespace updater {

namespace {

ApplyOutcome failed(ApplyFailure failure, std::uint64_t line) {
  ApplyOutcome outcome;
  outcome.applied = Applied::failed;
  outcome.failure = failure;
  outcome.line = line;
  return outcome;
}

ApplyOutcome run(nl::TextCursor& old_list, nl::TextCursor& diff, ListWriter& out) {
  diff.skip_lines(1);
  // Longer than any command that can be met, so that a longer line is none.
  char head[32];
  std::uint64_t line = 1;
  for (;;) {
    std::size_t size;
    bool whole;
    ++line;
    if (!diff.read_line(head, sizeof head, &size, &whole))
      break;
    Command command;
    if (!whole || !parse_command(std::string_view(head, size), &command))
      return failed(ApplyFailure::bad_command, line);
    std::uint64_t command_line = line;
    switch (command.letter) {
    case 'A':
      if (diff.copy_lines(command.count, out) < command.count)
        return failed(ApplyFailure::past_diff_end, command_line);
      line += command.count;
      break;
    case 'C':
      if (old_list.copy_lines(command.count, out) < command.count)
        return failed(ApplyFailure::past_list_end, command_line);
      break;
    default:
      if (old_list.skip_lines(command.count) < command.count)
        return failed(ApplyFailure::past_list_end, command_line);
      break;
    }
    if (out.failed())
      return ApplyOutcome{Applied::not_written};
  }
  // The commands must use up the old list exactly; a line left over means the diff does not fit.
  if (old_list.skip_lines(1) > 0)
    return failed(ApplyFailure::list_left_over, line);
  return ApplyOutcome{};
}

}  // namespace

ApplyOutcome apply_diff(nl::TextCursor& old_list, nl::TextCursor& diff, ListWriter& out,
                        Date old_date) {
  ApplyOutcome outcome = run(old_list, diff, out);
  // Reads on after an early stop, so that the check below covers the whole old list.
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
  // Strictly later: a result with the old list's own date is refused.
  if (!out.first_line().has_date() || !(out.first_line().date() > old_date))
    return failed(ApplyFailure::not_later, 0);
  outcome.contents = crc.contents();
  outcome.first_line_value = crc.first_line_value();
  return outcome;
}

bool copy_list(nl::TextCursor& text, ListWriter& out) {
  // The count stands for all lines; neither CRC nor date is judged here.
  text.copy_lines(UINT64_MAX, out);
  bool written = out.finish();
  return written && !text.failed();
}

}  // namespace updater
