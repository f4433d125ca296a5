#pragma once
// What each tool writes on standard error around its work, byte for byte:
// the banner, the usage text, KRUNE's echo and the trailer; what --version
// writes on standard output; and SELDE's overall summary, the close of every
// report it writes; and MENDO's message lines. The version is the build's
// own (NL_VERSION); every other word is written here, not taken from the
// programs' texts.

#include <cstdint>
#include <string>

#include "common/frame/version.h"
#include "tests/support/run_program.h"

namespace testing_support {

inline const std::string credit_line =
    "Free tools for the FidoNet nodelist, for every sysop who keeps one.";

namespace selde {
inline const std::string banner =
    crlf("\nSELDE - Nodelist Statistics ver. " NL_VERSION "\n" + credit_line + "\n");
inline const std::string version = crlf("SELDE " NL_VERSION "\n");
inline const std::string usage =
    crlf("\nusage: SELDE {-All | -Summary | -Zone | -Region | -Host} [-Q] < nodelist [>txt]"
         "\nSET NL=<path_of_nodelist>[;path_of_nodediff]\n");
inline const std::string trailer = crlf("\ndone!\n");

/// The counts of the overall summary; the nodes are the four kinds together.
struct Summary {
  std::int64_t zones = 0, regions = 0, hosts = 0, hubs = 0;
  std::int64_t pvt = 0, hold = 0, down = 0, normal = 0;
};

/// The overall summary SELDE writes for `s`.
inline std::string summary_text(const Summary& s) {
  auto n = [](std::int64_t v) { return std::to_string(v); };
  return crlf("Zone   = " + n(s.zones) + "\nRegion = " + n(s.regions) + "\nHost   = " + n(s.hosts) +
              "\nHub    = " + n(s.hubs) + "\nNodes  = " + n(s.pvt + s.hold + s.down + s.normal) +
              "\n(Pvt   = " + n(s.pvt) + ")\n(Hold  = " + n(s.hold) + ")\n(Down  = " + n(s.down) +
              ")\n(Normal= " + n(s.normal) + ")\n");
}
}  // namespace selde

namespace varpo {
inline const std::string banner =
    crlf("\nVARPO - Nodelist Pointing ver. " NL_VERSION "\n" + credit_line + "\n");
inline const std::string version = crlf("VARPO " NL_VERSION "\n");
inline const std::string usage =
    crlf("\nusage: VARPO [-Quiet] [>reduced_nodelist]"
         "\nSET NL=<path_of_nodelist>[;path_of_nodediff][;nodelist][;nodediff]\n");
inline const std::string trailer = crlf("\ndone!\n");
}  // namespace varpo

namespace krune {
inline const std::string banner =
    crlf("\nKRUNE - Nodelist Cutting ver. " NL_VERSION "\n" + credit_line + "\n");
inline const std::string version = crlf("KRUNE " NL_VERSION "\n");
inline const std::string usage =
    crlf("\nusage: KRUNE <+|-><zone>:[<net>] [<+|-><zone>:[<net>] ...] [-Quiet] [> text]"
         "\nSET NL=<path_of_nodelist>[;path_of_nodediff]\n");
// A backspace, not a newline, ahead of "done!".
inline const std::string trailer = "\bdone!\r\n";

/// The progress echo without -Q: `listed` is each selector followed by a blank.
inline std::string echo(const std::string& listed) {
  return crlf("\nLooking for " + listed + "...\n");
}
}  // namespace krune

namespace trovo {
inline const std::string banner =
    crlf("\nTROVO - Nodelist Lookup ver. " NL_VERSION "\n" + credit_line + "\n");
inline const std::string version = crlf("TROVO " NL_VERSION "\n");
inline const std::string usage =
    crlf("\nusage: TROVO [-Quiet] [-Full|-Json] [-C<config_file>] <address|text|key=text>..."
         "\nSET NL=<path_of_nodelist>[;path_of_nodediff][;nodelist][;nodediff]\n");
inline const std::string trailer = crlf("\ndone!\n");

/// The echo without -Q: `listed` is each term as the echo shows it,
/// followed by a blank.
inline std::string echo(const std::string& listed) {
  return crlf("\nLooking for " + listed + "...\n");
}
}  // namespace trovo

namespace mendo {
inline const std::string banner =
    crlf("\nMENDO - Nodelist Updating ver. " NL_VERSION "\n" + credit_line + "\n");
inline const std::string usage =
    crlf("\nusage: MENDO [-Quiet] [-Prune] [-C<config_file>] [-Output >current_nodelist]"
         "\nSET NL=<path_of_nodelist>[;path_of_nodediff][;nodelist][;nodediff]\n");
inline const std::string trailer = crlf("\ndone!\n");
#ifdef NL_WITHOUT_ARCHIVES
inline const std::string version =
    crlf("MENDO " NL_VERSION " (built without archive reading: packed files are not unpacked)\n");
#else
inline const std::string version = crlf("MENDO " NL_VERSION "\n");
#endif

/// Standard error of a run that writes the message `lines` (each ending in
/// "\n") after the banner and succeeds.
inline std::string done_err(const std::string& lines) {
  return banner + crlf("\n" + lines) + trailer;
}
/// Standard error of a run that writes `lines` and ends in an error.
inline std::string failed_err(const std::string& lines) { return banner + crlf("\n" + lines); }

// Each message line, with its "\n", in the words of the manual page; NAME
// as listed, a check value in five digits with its leading zeros.

inline std::string five_digits(unsigned value) {
  const std::string digits = std::to_string(value);
  return std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits;
}

// Notes.
inline std::string no_members_note(const std::string& name) {
  return name + ": no members, passed over\n";
}
inline std::string not_a_list_note(const std::string& name) {
  return name + ": neither a nodelist nor a nodediff, passed over\n";
}
inline std::string undated_list_note(const std::string& name) {
  return name + ": no date in its first line, passed over\n";
}
inline std::string undated_diff_note(const std::string& name) {
  return name + ": no date in its first line or in the line it adds first, passed over\n";
}
inline std::string bad_diff_note(const std::string& name) {
  return name + ": a bad command before its first A, passed over\n";
}
/// The other tools' choice, for the list base "nodelist".
inline std::string other_choice_note(const std::string& other, const std::string& current) {
  return "note: VARPO and KRUNE read " + other + ", not " + current + "\n";
}
/// The other tools' choice, for another list base.
inline std::string varpo_choice_note(const std::string& other, const std::string& current) {
  return "note: VARPO reads " + other + ", not " + current + "\n";
}

// The step and the result.
inline std::string step_line(const std::string& new_name, const std::string& old_name,
                             const std::string& diff_name, unsigned crc) {
  return new_name + " from " + old_name + " and " + diff_name + ": CRC " + five_digits(crc) +
         " ok\n";
}
inline std::string written_line(const std::string& name) { return name + " written\n"; }
inline std::string up_to_date_line(const std::string& name) { return name + " is up to date\n"; }
inline std::string output_line(const std::string& name) {
  return name + " written to standard output\n";
}
inline std::string removed_line(const std::string& name) { return name + " removed\n"; }

// Errors.
/// PATTERNS as "nodelist.* or nodediff.*", FOLDERS as "/a or /b".
inline std::string no_list_error(const std::string& patterns, const std::string& folders) {
  return "no dated list " + patterns + " in " + folders + "!\n";
}
inline std::string crc_mismatch_error(const std::string& name, unsigned first_line,
                                      unsigned contents) {
  return name + ": CRC mismatch (first line " + five_digits(first_line) + ", contents " +
         five_digits(contents) + ")!\n";
}
/// "DIFF does not apply to OLD: REASON!", REASON as each row of the manual
/// page gives it.
inline std::string apply_error(const std::string& diff_name, const std::string& old_name,
                               const std::string& reason) {
  return diff_name + " does not apply to " + old_name + ": " + reason + "!\n";
}
inline std::string conflict_error(const std::string& diff1, const std::string& diff2) {
  return diff1 + " and " + diff2 + " make two different lists of one date: remove the wrong one!\n";
}
/// DATE as "January 8, 2027"; CRC in five digits, or empty when the diff's
/// first line gives none; EDITION a list here of that date, or empty.
inline std::string unapplied_error(const std::string& diff_name, const std::string& date,
                                   const std::string& crc, const std::string& edition = {}) {
  return diff_name + " continues no list here: it needs the list of " + date +
         (crc.empty() ? "" : " with CRC " + crc) +
         (edition.empty() ? "" : ", and " + edition + " is another edition of that week") + "!\n";
}
inline std::string other_edition_error(const std::string& diff_name, const std::string& list) {
  return diff_name + " continues " + list +
         ", but makes another edition of a week these folders hold!\n";
}
inline std::string clash_error(const std::string& name) {
  return name + " is there already and holds another list!\n";
}
inline std::string read_error(const std::string& name) { return "error reading " + name + "!\n"; }
inline std::string write_error(const std::string& name) { return "error writing " + name + "!\n"; }
inline std::string work_file_error(const std::string& folder) {
  return "error writing the work file in the temporary folder " + folder + "!\n";
}
inline std::string list_conflict_error(const std::string& list1, const std::string& list2) {
  return list1 + " and " + list2 + " are two different lists of one date: remove the wrong one!\n";
}
/// The entry the current list is to be written under holds a damaged copy:
/// `whence` is "was made from A and B" or "is A"; `output` with -O.
inline std::string damaged_copy_error(const std::string& name, unsigned first_line,
                                      unsigned contents, const std::string& whence, bool output) {
  return name + " is damaged: CRC mismatch (first line " + five_digits(first_line) + ", contents " +
         five_digits(contents) + "); the list it should hold " + whence + ": remove " + name +
         (output ? "!\n" : ", or use -O!\n");
}

// Candidates that cannot be read, and folders that cannot be listed.
inline std::string empty_error(const std::string& name) {
  return name + ": empty: fetch it again or remove it!\n";
}
inline std::string damaged_error(const std::string& name) {
  return name + ": damaged or cut short: fetch it again or remove it!\n";
}
inline std::string unread_format_error(const std::string& name, const std::string& format) {
  return name + ": " + format +
         " archive, which MENDO does not unpack: unpack it by hand and move it out of the "
         "folders, or every run fails on it!\n";
}
inline std::string no_library_error(const std::string& name, const std::string& format) {
  return name + ": " + format +
         " archive, which this build cannot unpack: unpack it by hand and move it out of the "
         "folders, or every run fails on it!\n";
}
/// NAME the member ("ARCHIVE:MEMBER"), or the archive when its headers are
/// encrypted.
inline std::string encrypted_error(const std::string& name, const std::string& archive) {
  return name + ": encrypted: unpack it by hand and move " + archive +
         " out of the folders, or every run fails on it!\n";
}
inline std::string folder_error(const std::string& folder) {
  return folder + ": folder cannot be read!\n";
}
}  // namespace mendo

}  // namespace testing_support
