/*
 * Turns what a run met into the finished lines the user reads, and holds the fixed usage, help and
 * version texts. A Report goes into message_line, which picks a function by its event and hands it
 * the fields that event fills; the function pastes its words and values together through joined
 * and returns a string. Nothing here writes to a stream or keeps state between calls, so the
 * caller decides where and when a line appears. Some notes and errors have no case in message_line
 * and are reached only by calling their functions directly.
 */
#include "updater/messages.h"

#include "common/text/printable_name.h"
#include "platform/directory.h"

namespace updater {

// The strings fill the members by position, so their order must follow the declaration of
// nl::ToolTexts. Neighbouring literals without a comma between them form one string: a comma added
// inside the help would end it there and push the rest into the next member. NL_VERSION must be a
// string literal for the same reason.
const nl::ToolTexts texts = {
    "MENDO - Nodelist Updating ver. " NL_VERSION,
    nl::credit_text,
    "usage: MENDO [-Quiet] [-Prune] [-C<config_file>] [-Output >current_nodelist]",
    "SET NL=<path_of_nodelist>[;path_of_nodediff][;nodelist][;nodediff]",
    "\ndone!\n",
    "usage: MENDO [-Quiet] [-Prune] [-C<config_file>] [--verify]\n"
    "             [-Output >current_nodelist]\n"
    "\n"
    "Brings the nodelist folder up to date: finds the newest nodelist of the\n"
    "nodelist and nodediff folders, plain or packed, applies every nodediff that\n"
    "continues it, checks each list it makes by its CRC, and writes the current\n"
    "list into the nodelist folder as BASE.nnn (nnn its day number), DOS text.\n"
    "\n"
    "  -Quiet      no line for each nodediff applied\n"
    "  -Output     the current list on standard output; no folder is changed\n"
    "  -Prune      then remove the older lists of the nodelist folder\n"
    "  -C<file>    the nodelist setting from the first line of <file>\n"
    "  --verify    accepted: every list is checked by its CRC in any case\n"
    "  --help      this text\n"
    "  --version   the name and version\n"
    "\n"
    "The setting comes from -C<file>, else NL, else the current directory:\n"
    "SET NL=<path_of_nodelist>[;path_of_nodediff][;nodelist][;nodediff]\n"
    "the nodelist folder, the nodediff folder (else the nodelist folder), the\n"
    "base name of the lists (else nodelist) and of the diffs (else nodediff).\n"
    "Files named BASE.* of either base in either folder are read, told apart by\n"
    "their contents; zip, LHA, RAR and 7z archives are unpacked where the build\n"
    "can.\n"
    "\n"
    "Example, the current list for the statistics, the folders unchanged:\n"
    "  MENDO -O | SELDE -S\n",
#ifdef NL_WITHOUT_ARCHIVES
    "MENDO " NL_VERSION " (built without archive reading: packed files are not unpacked)",
#else
    "MENDO " NL_VERSION,
#endif
    "\n"
    "Standard error tells, after the banner, each file passed over and why,\n"
    "each nodediff applied and the CRC of the list it made (-Q leaves these\n"
    "out), each failure, and where the current list went:\n"
    "  NAME written\n"
    "  NAME is up to date\n"
    "  NAME written to standard output\n"
    "A failure that leaves no sound list ends the run at once; any other is\n"
    "told, and the run goes on to its end with exit status 1.\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  a bad command line or any failure\n"
    "  2  the program file is not the one built (its self-check failed);\n"
    "     nothing is written\n"
    "When standard output is a pipe whose reader has gone, the run ends\n"
    "silently (SIGPIPE).\n",
};

namespace {

// Takes views, so a part may point into a temporary such as shown(name) or the object behind
// view(). Those live until the end of the full expression, and the text is copied before then;
// keep such temporaries inside the call rather than storing their views first.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts)
    text += part;
  return text;
}

// A name as every message prints it: its control bytes as "?", so that no
// name breaks its line or forges lines of its own.
std::string shown(std::string_view name) { return nl::printable_name(name); }

}  // namespace

// message_line has no case for this note, as no event stands for it.
std::string not_a_list_note(std::string_view name) {
  return joined({shown(name), ": neither a nodelist nor a nodediff, passed over\n"});
}

std::string undated_list_note(std::string_view name) {
  return joined({shown(name), ": no date in its first line, passed over\n"});
}

std::string undated_diff_note(std::string_view name) {
  return joined(
      {shown(name), ": no date in its first line or in the line it adds first, passed over\n"});
}

std::string bad_diff_note(std::string_view name) {
  return joined({shown(name), ": a bad command before its first A, passed over\n"});
}

// The list the other tools read comes first and the current one second. With krune_too the verb
// changes as well: "VARPO and KRUNE read nodelist.355, not nodelist.362" against "VARPO reads
// nodelist.355, not nodelist.362".
std::string other_choice_note(std::string_view other, std::string_view current, bool krune_too) {
  return joined({"note: ", krune_too ? "VARPO and KRUNE read " : "VARPO reads ", shown(other),
                 ", not ", current, "\n"});
}

std::string no_members_note(std::string_view name) {
  return joined({name, ": no members, passed over\n"});
}

std::string step_line(std::string_view new_name, std::string_view old_name,
                      std::string_view diff_name, std::uint16_t crc) {
  return joined({shown(new_name), " from ", shown(old_name), " and ", shown(diff_name), ": CRC ",
                 nl::crc_value_text(crc).view(), " ok\n"});
}

std::string written_line(std::string_view name) { return joined({shown(name), " written\n"}); }

std::string up_to_date_line(std::string_view name) {
  return joined({shown(name), " is up to date\n"});
}

std::string output_line(std::string_view name) {
  return joined({shown(name), " written to standard output\n"});
}

std::string removed_line(std::string_view name) { return joined({shown(name), " removed\n"}); }

namespace {

// Folds only the ASCII letters, whatever the locale; all other bytes must be equal. The sizes are
// compared first, so the loop can index both names by one counter.
bool same_name_any_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Capital and small letters lie 32 apart: "N" is 78 and "n" 110. The range tests are needed
    // because other pairs lie 32 apart too, such as "@" (64) and "`" (96), which must stay
    // different.
    if (x != y && !(x >= 'A' && x <= 'Z' && x + ('a' - 'A') == y) &&
        !(y >= 'A' && y <= 'Z' && y + ('a' - 'A') == x))
      return false;
  }
  return true;
}

constexpr std::string_view month_names[12] = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};

std::string date_text(Date date) {
  // The range test keeps the index within the table: month 1 takes entry 0 and month 12 entry 11,
  // while a month of 0 or 13 gives an empty name instead of a read outside it.
  std::string_view month = date.month >= 1 && date.month <= 12 ? month_names[date.month - 1] : "";
  return joined({month, " ", std::to_string(date.day), ", ", std::to_string(date.year)});
}

}  // namespace

// Strips all separators at the end but stops at one character, so "lists//" becomes "lists" and
// "/" stays "/". An empty folder, the current directory, becomes "." so that a message never shows
// a blank name.
std::string folder_text(std::string_view folder) {
  while (folder.size() > 1 && platform::is_separator(folder.back()))
    folder.remove_suffix(1);
  return folder.empty() ? std::string(".") : std::string(folder);
}

std::string no_list_error(std::string_view list_folder, std::string_view diff_folder,
                          std::string_view list_base, std::string_view diff_base) {
  std::string patterns = joined({list_base, ".*"});
  // Base names that differ only in case give one pattern: "nodelist" and "NODELIST" print
  // "nodelist.*" once, while "nodelist" and "nodediff" print "nodelist.* or nodediff.*".
  if (!same_name_any_case(list_base, diff_base))
    patterns += joined({" or ", diff_base, ".*"});
  std::string folders = folder_text(list_folder);
  std::string other = folder_text(diff_folder);
  // Compared after folder_text, so "lists/" and "lists" count as one folder. Unlike the base
  // names, folders that differ in case are both shown.
  if (other != folders)
    folders += joined({" or ", other});
  return joined({"no dated list ", patterns, " in ", folders, "!\n"});
}

std::string crc_mismatch_error(std::string_view name, std::uint16_t first_line,
                               std::uint16_t contents) {
  return joined({shown(name), ": ", nl::crc_mismatch_text(first_line, contents).view(), "!\n"});
}

std::string no_crc_error(std::string_view name) {
  return joined({shown(name), ": no CRC in its first line!\n"});
}

// Which arguments matter depends on the failure: the line number goes only into the three reasons
// about commands, and the two sums only into crc_mismatch. The switch has no default, so a new
// ApplyFailure needs its own case or the reason stays empty.
std::string apply_error(std::string_view diff_name, std::string_view old_name, ApplyFailure failure,
                        std::uint64_t line, std::uint16_t first_line, std::uint16_t contents) {
  std::string number = std::to_string(line);
  std::string reason;
  switch (failure) {
  case ApplyFailure::bad_command: reason = joined({"a bad command in line ", number}); break;
  case ApplyFailure::past_diff_end:
    // "its end" is the end of the diff, the subject of the sentence; the next case names the old
    // list because there the list runs out.
    reason = joined({"an A command in line ", number, " reaches past its end"});
    break;
  case ApplyFailure::past_list_end:
    reason =
        joined({"a C or D command in line ", number, " reaches past the end of ", shown(old_name)});
    break;
  case ApplyFailure::list_left_over:
    reason = joined({shown(old_name), " has lines left after the last command"});
    break;
  case ApplyFailure::no_crc: reason = "no CRC in the new first line"; break;
  case ApplyFailure::crc_mismatch:
    // The assignment copies the characters into reason, so the text outlives the temporary that
    // view() points into.
    reason = nl::crc_mismatch_text(first_line, contents).view();
    break;
  case ApplyFailure::not_later: reason = "the new list is not dated later"; break;
  }
  return joined({shown(diff_name), " does not apply to ", shown(old_name), ": ", reason, "!\n"});
}

std::string conflict_error(std::string_view diff1, std::string_view diff2) {
  return joined({shown(diff1), " and ", shown(diff2),
                 " make two different lists of one date: remove the wrong one!\n"});
}

// Builds the needed list step by step: the date, then the CRC if the diff gives one, then the
// other edition if there is one. With all three it reads "it needs the list of January 8, 2027
// with CRC 12345, and nodelist.008 is another edition of that week!".
std::string unapplied_error(std::string_view diff_name, Date date, bool has_check_value,
                            std::uint16_t check_value, std::string_view edition) {
  std::string needed = joined({"the list of ", date_text(date)});
  // A flag tells whether there is a check value, because 0 is a possible 16-bit sum and cannot
  // mark its absence.
  if (has_check_value)
    needed += joined({" with CRC ", nl::crc_value_text(check_value).view()});
  if (!edition.empty())
    needed += joined({", and ", shown(edition), " is another edition of that week"});
  return joined({shown(diff_name), " continues no list here: it needs ", needed, "!\n"});
}

std::string clash_error(std::string_view name) {
  return joined({shown(name), " is there already and holds another list!\n"});
}

std::string read_error(std::string_view name) {
  return joined({"error reading ", shown(name), "!\n"});
}

std::string remove_error(std::string_view name) {
  return joined({"error removing ", shown(name), "!\n"});
}

std::string write_error(std::string_view name) {
  return joined({"error writing ", shown(name), "!\n"});
}

// Only control bytes are replaced here; unlike folder_error, a separator at the end of the folder
// stays in the message.
std::string work_file_error(std::string_view folder) {
  return joined({"error writing the work file in the temporary folder ", shown(folder), "!\n"});
}

// For two lists that were read as they are; conflict_error is its counterpart for lists made by
// applying two diffs.
std::string list_conflict_error(std::string_view list1, std::string_view list2) {
  return joined({shown(list1), " and ", shown(list2),
                 " are two different lists of one date: remove the wrong one!\n"});
}

std::string damaged_copy_error(std::string_view name, std::uint16_t first_line,
                               std::uint16_t contents, const std::vector<std::string>& sources,
                               bool output) {
  // One source means the list was read as it stands, so it "is" that file; with more, it was made
  // from a list and the diffs after it. At least one source is needed for the sentence to be
  // complete.
  std::string from = sources.size() == 1 ? " is " : " was made from ";
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // The last name is joined by "and", those between by a comma. With three sources, i = 1 gives
    // ", " and i = 2 gives " and ", since 2 + 1 equals the size: "A, B and C".
    if (i > 0)
      from += i + 1 == sources.size() ? " and " : ", ";
    from += shown(sources[i]);
  }
  // The advice to use -O is left out when the run already has it, which leaves removal as the only
  // remedy named.
  return joined({shown(name), " is damaged: ", nl::crc_mismatch_text(first_line, contents).view(),
                 "; the list it should hold", from, ": remove ", shown(name),
                 output ? "!\n" : ", or use -O!\n"});
}

std::string empty_error(std::string_view name) {
  return joined({name, ": empty: fetch it again or remove it!\n"});
}

std::string damaged_error(std::string_view name) {
  return joined({name, ": damaged or cut short: fetch it again or remove it!\n"});
}

namespace {

// Shared tail of the three errors about archives to unpack by hand. It starts with a space and
// brings the "!" and line end itself, so it must be the last part joined.
constexpr std::string_view move_out = " out of the folders, or every run fails on it!\n";

}  // namespace

std::string unread_format_error(std::string_view name, std::string_view format) {
  return joined({name, ": ", format,
                 " archive, which MENDO does not unpack: unpack it by hand and move it", move_out});
}

std::string no_library_error(std::string_view name, std::string_view format) {
  return joined({name, ": ", format,
                 " archive, which this build cannot unpack: unpack it by hand and move it",
                 move_out});
}

// The two names may differ: the message is about the member, but what the user can move out of the
// folder is the whole archive.
std::string encrypted_error(std::string_view name, std::string_view archive) {
  return joined({name, ": encrypted: unpack it by hand and move ", archive, move_out});
}

std::string folder_error(std::string_view folder) {
  return joined({folder_text(folder), ": folder cannot be read!\n"});
}

std::string other_edition_error(std::string_view diff_name, std::string_view list_name) {
  return joined({diff_name, " continues ", list_name,
                 ", but makes another edition of a week these folders hold!\n"});
}

// The fields of a Report change meaning with the event, so each case must pass them in the order
// its function expects; most are strings or 16-bit numbers, and the compiler will not notice a
// swap.
std::string message_line(const Report& r) {
  switch (r.event) {
  // The sum of the new list travels in contents; first_line is not used for a step.
  case Event::step: return step_line(r.name, r.other, r.third, r.contents);
  case Event::written: return written_line(r.name);
  case Event::up_to_date: return up_to_date_line(r.name);
  case Event::output: return output_line(r.name);
  case Event::removed: return removed_line(r.name);
  case Event::bad_diff: return bad_diff_note(r.name);
  case Event::undated_diff: return undated_diff_note(r.name);
  case Event::other_choice: return other_choice_note(r.name, r.other, r.krune_too);
  case Event::read_failed: return read_error(r.name);
  case Event::apply_failed:
    return apply_error(r.name, r.other, r.failure, r.line, r.first_line, r.contents);
  case Event::unapplied:
    // Here first_line carries the check value of the list the diff needs, not a sum that failed,
    // and other is the edition, empty when there is none.
    return unapplied_error(r.name, r.date, r.has_check_value, r.first_line, r.other);
  case Event::remove_failed: return remove_error(r.name);
  // name and other are the two folders, third and fourth the base names of lists and diffs.
  case Event::no_list: return no_list_error(r.name, r.other, r.third, r.fourth);
  case Event::no_crc: return no_crc_error(r.name);
  case Event::crc_mismatch: return crc_mismatch_error(r.name, r.first_line, r.contents);
  case Event::conflict: return conflict_error(r.name, r.other);
  case Event::clash: return clash_error(r.name);
  case Event::write_failed: return write_error(r.name);
  case Event::work_file_failed: return work_file_error(r.name);
  // The frame writes this one itself, as for every tool.
  case Event::output_failed: return {};
  case Event::list_conflict: return list_conflict_error(r.name, r.other);
  case Event::damaged_copy:
    return damaged_copy_error(r.name, r.first_line, r.contents, r.names, r.output);
  case Event::other_edition: return other_edition_error(r.name, r.other);
  }
  // Reached only by an event without a case above. A new Event therefore needs a case here, or its
  // line comes out empty.
  return {};
}

}  // namespace updater
