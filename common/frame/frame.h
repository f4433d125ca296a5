#pragma once
// The frame every tool runs in: self-check, banner, usage text, messages,
// trailer and exit statuses. Every fatal condition ends the run here. Each
// name a message gives (a file, a path) is printed with its control bytes as
// "?" (common/text/printable_name.h), so no name breaks or forges a line.

#include <cstddef>
#include <cstdint>
#include <string_view>

// NL_VERSION, which each tool's title and version text end with.
#include "common/frame/version.h"

namespace nl {

class NodelistCrc;

/// The texts of one tool, in the order the banner and usage text use them.
struct ToolTexts {
  const char* title_text;  // "KRUNE - Nodelist Cutting ver. " NL_VERSION
  const char* credit_text;
  const char* usage_text;
  const char* hint_text;
  const char* trailer;       // "\bdone!\n" or "\ndone!\n"
  const char* help_text;     // what --help writes on standard output
  const char* version_text;  // "KRUNE " NL_VERSION, what --version writes
  // What --help writes after help_text: null for the paragraphs the tools
  // that read one nodelist share (on --verify and the exit status).
  const char* help_end = nullptr;
};

/// The one line of credit that every tool shows under its title.
extern const char* const credit_text;

/// The options that every tool shares, as the run's entry holds them and
/// hands them to whoever needs them.
struct ToolOptions {
  /// The 16-bit flag set by -Q in every tool.
  short quiet = 0;
  /// Set by --verify: the nodelist's check value is tested as it is read.
  short verify = 0;
};

/// The option letter of an argument such as "-Quiet": its second character,
/// a capital ASCII letter given as the small one, so options count in either
/// case.
inline char option_letter(const char* argument) {
  char c = argument[1];
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// The start of every run: sets up the standard streams before any file is
/// opened (a stream the tool was started without becomes a dead end, on the
/// null device), verifies the program's own file (ending the run silently
/// when it is altered), then writes the banner; a dead end that could not be
/// made ends the run there, with status 1. Then takes out of
/// the arguments every one that is exactly --help, --version or --verify,
/// leaving the others in order for the tool: --help writes the help text,
/// else --version the version, on standard output, and ends the run with
/// status 0; --verify sets `verify` in the options returned.
ToolOptions start_tool(const ToolTexts& texts, int* argc, char** argv);

/// KRUNE's echo of what it looks for, left out with -Q: "\nLooking for ",
/// then `selectors` (each with its sign and a blank behind it), then "...\n".
void echo_selectors(std::string_view selectors, const ToolOptions& options);

/// How a complete run ends: status 0, or 3 when a look-up wrote nothing, or
/// not every entry it was asked for by its exact address (TROVO). Either way
/// the trailer is written.
enum class RunOutcome { complete, not_found };

/// A short text of the check value, made without allocating.
struct CrcText {
  char text[48];
  std::size_t size = 0;
  std::string_view view() const { return std::string_view(text, size); }
};
/// A check value as the lists write it, in five digits, leading zeros
/// included: "02616".
CrcText crc_value_text(std::uint16_t value);
/// "CRC mismatch (first line 56661, contents 12345)": the sum of the contents
/// against the value of the first line, for every tool's message.
CrcText crc_mismatch_text(std::uint16_t first_line, std::uint16_t contents);

/// Usage line and configuration hint on standard error; status 1.
[[noreturn]] void usage_exit();
/// Flushes standard output (a failure there is reported instead), then
/// "\nnot enough memory!\n"; status 1. Allocates nothing: from start_tool on,
/// any allocation that fails ends the run here.
[[noreturn]] void memory_exit();
/// Flushes standard output (a failure there is reported instead), writes the
/// trailer; status 0, or 3 for RunOutcome::not_found.
[[noreturn]] void done_exit(RunOutcome outcome = RunOutcome::complete);
/// With --verify, the end of a run that read `name` to its end: flushes
/// standard output, then tells whether the sum of the contents matches the
/// value in the first line. A match ends as done_exit(outcome) does (its
/// line left out with -Q); a mismatch or no value ends the run with status 1,
/// no trailer.
[[noreturn]] void verified_done_exit(std::string_view name, const NodelistCrc& crc,
                                     const ToolOptions& options,
                                     RunOutcome outcome = RunOutcome::complete);
/// With --verify, the end of a run whose input `name` changed while it was
/// read: flushes standard output, then says so; status 1, no trailer.
[[noreturn]] void changed_exit(std::string_view name);
/// The end of a run that has written its own error messages: flushes
/// standard output (a failure there is reported instead), no trailer;
/// status 1.
[[noreturn]] void failed_exit();
/// A write to standard output failed: its message, no trailer; status 1.
[[noreturn]] void output_error_exit();
/// Reading `input_name` failed: standard output is flushed, so that every
/// line taken before the error keeps its effect, then its message, no
/// trailer; status 1. A failure of that flush is reported instead.
[[noreturn]] void input_error_exit(std::string_view input_name);
/// A file the command line names cannot be opened: "\n<name> not found!\n",
/// `name` as the command line wrote it; status 1.
[[noreturn]] void not_found_exit(std::string_view name);

/// Why a step of finding and opening the nodelist failed, and where it
/// stood (common/nodelist/nodelist_location.h).
enum class LocationFailure : unsigned char;
struct NodelistLocation;
/// A step of the nodelist location that failed: "\nnot enough memory!\n",
/// "\nerror reading <config_path>!\n", "\nNodelist not found!\n" or
/// "<nodelist_name> not found!\n"; status 1.
[[noreturn]] void location_exit(LocationFailure failure, const NodelistLocation& location);

}  // namespace nl
