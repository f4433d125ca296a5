#pragma once
// Every text MENDO writes: its frame texts, its help, and each message line.
//
// Standard error after the banner is one block: "\n", then the message
// lines in the order the run meets them, each ending in "\n", then, on
// success, the trailer "\ndone!\n". Each function below gives one line with
// its "\n"; names are the names as listed ("nodelist.362",
// "NODELIST.Z59:NODELIST.359"), each control byte of them printed as "?".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/frame/frame.h"
#include "updater/apply.h"
#include "updater/first_line.h"
#include "updater/report.h"

namespace updater {

/// The frame texts: title, credit, usage, hint, trailer, help, version.
extern const nl::ToolTexts texts;

/// What leads the block of message lines after the banner.
inline constexpr std::string_view block_start = "\n";

// Notes: a candidate passed over. The run goes on.

/// "NAME: neither a nodelist nor a nodediff, passed over\n"
std::string not_a_list_note(std::string_view name);
/// "NAME: no date in its first line, passed over\n" (a list).
std::string undated_list_note(std::string_view name);
/// "NAME: no date in its first line or in the line it adds first, passed over\n"
/// (a diff).
std::string undated_diff_note(std::string_view name);
/// "NAME: a bad command before its first A, passed over\n" (a diff that
/// fits no list and has no result's date).
std::string bad_diff_note(std::string_view name);
/// "note: VARPO reads OTHER, not CURRENT\n", or with KRUNE too when the list
/// base is "nodelist": "note: VARPO and KRUNE read OTHER, not CURRENT\n".
std::string other_choice_note(std::string_view other, std::string_view current, bool krune_too);
/// "NAME: no members, passed over\n": an archive that holds no file.
std::string no_members_note(std::string_view name);

// Progress and result.

/// The step line, left out with -Q:
/// "NEW from OLD and DIFF: CRC 02616 ok\n" (the value in five digits).
std::string step_line(std::string_view new_name, std::string_view old_name,
                      std::string_view diff_name, std::uint16_t crc);
/// "NAME written\n"
std::string written_line(std::string_view name);
/// "NAME is up to date\n"
std::string up_to_date_line(std::string_view name);
/// "NAME written to standard output\n" (-O).
std::string output_line(std::string_view name);
/// "NAME removed\n" (-P).
std::string removed_line(std::string_view name);

// Errors: the run ends with status 1, without the trailer.

/// "no dated list PATTERNS in FOLDERS!\n": PATTERNS "nodelist.* or
/// nodediff.*" from the two base names (one when they are one name in any
/// case), FOLDERS the nodelist folder "or" the nodediff folder (one when they
/// are one), each as folder_text shows it.
std::string no_list_error(std::string_view list_folder, std::string_view diff_folder,
                          std::string_view list_base, std::string_view diff_base);
/// "NAME: CRC mismatch (first line 56661, contents 12345)!\n": the start list.
std::string crc_mismatch_error(std::string_view name, std::uint16_t first_line,
                               std::uint16_t contents);
/// "NAME: no CRC in its first line!\n": the start list.
std::string no_crc_error(std::string_view name);

/// "DIFF does not apply to OLD: REASON!\n", REASON one of
///   "a bad command in line N"
///   "an A command in line N reaches past its end"
///   "a C or D command in line N reaches past the end of OLD"
///   "OLD has lines left after the last command"
///   "no CRC in the new first line"
///   "CRC mismatch (first line 12345, contents 23456)"
///   "the new list is not dated later"
/// `line` is the diff's line number (1 = its first line); `first_line` and
/// `contents` the values of the CRC mismatch.
std::string apply_error(std::string_view diff_name, std::string_view old_name, ApplyFailure failure,
                        std::uint64_t line, std::uint16_t first_line, std::uint16_t contents);
/// "DIFF1 and DIFF2 make two different lists of one date: remove the wrong one!\n"
std::string conflict_error(std::string_view diff1, std::string_view diff2);
/// "DIFF continues no list here: it needs the list of January 8, 2027 with
/// CRC 12345!\n": not applied, neither applied before nor superseded; the
/// date and check value of the diff's first line (without " with CRC ..."
/// when that line gives no check value). With a verified list of that date
/// here, `edition`, it ends ", and EDITION is another edition of that
/// week!\n".
std::string unapplied_error(std::string_view diff_name, Date date, bool has_check_value,
                            std::uint16_t check_value, std::string_view edition);
/// "NAME is there already and holds another list!\n"
std::string clash_error(std::string_view name);
/// "error reading NAME!\n"
std::string read_error(std::string_view name);
/// "error removing NAME!\n" (-P).
std::string remove_error(std::string_view name);
/// "error writing NAME!\n": NAME the list being written.
std::string write_error(std::string_view name);
/// "error writing the work file in the temporary folder FOLDER!\n": -O makes
/// its lists in the host's temporary folder.
std::string work_file_error(std::string_view folder);
/// "LIST1 and LIST2 are two different lists of one date: remove the wrong one!\n"
/// (two lists read).
std::string list_conflict_error(std::string_view list1, std::string_view list2);
/// The entry the current list is to be written under holds a damaged copy
/// of it: "NAME is damaged: CRC mismatch (first line 02616, contents 59252);
/// the list it should hold was made from nodelist.362 and nodediff.003:
/// remove NAME, or use -O!\n" ("the list it should hold is X" for a list
/// read; with -O "remove NAME!").
std::string damaged_copy_error(std::string_view name, std::uint16_t first_line,
                               std::uint16_t contents, const std::vector<std::string>& sources,
                               bool output);

// Candidates that cannot be read, and folders that cannot be listed: the run
// goes on, writes what the rest gives, and ends with status 1.

/// "NAME: empty: fetch it again or remove it!\n": a file of no bytes.
std::string empty_error(std::string_view name);
/// "NAME: damaged or cut short: fetch it again or remove it!\n": an archive
/// not readable to its end.
std::string damaged_error(std::string_view name);
/// "NAME: FORMAT archive, which MENDO does not unpack: unpack it by hand and
/// move it out of the folders, or every run fails on it!\n" (FORMAT "ARC"
/// or "ARJ").
std::string unread_format_error(std::string_view name, std::string_view format);
/// "NAME: FORMAT archive, which this build cannot unpack: unpack it by hand
/// and move it out of the folders, or every run fails on it!\n" (a build
/// without the archive library).
std::string no_library_error(std::string_view name, std::string_view format);
/// "NAME: encrypted: unpack it by hand and move ARCHIVE out of the folders,
/// or every run fails on it!\n": NAME the member ("ARCHIVE:MEMBER"), or the
/// archive when its headers are encrypted.
std::string encrypted_error(std::string_view name, std::string_view archive);
/// "FOLDER: folder cannot be read!\n", FOLDER as folder_text shows it.
std::string folder_error(std::string_view folder);
/// "DIFF continues LIST, but makes another edition of a week these folders
/// hold!\n": not applied, and the list it continues is here and verified.
std::string other_edition_error(std::string_view diff_name, std::string_view list_name);

/// A folder of the setting as messages name it: as the setting gives it,
/// without the separator that ends it (the root stays "/"), "." for the
/// current directory.
std::string folder_text(std::string_view folder);

/// The line `report` stands for, in the words of the functions above.
std::string message_line(const Report& report);

}  // namespace updater
