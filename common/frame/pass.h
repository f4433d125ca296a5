#pragma once
// The one pass of a run over its input: the reader, the sum of --verify
// fed by it, and the end that every pass comes to, whether it read its
// input to the end or stopped early.

#include <functional>
#include <string_view>

#include "common/frame/frame.h"
#include "common/nodelist/nodelist_crc.h"
#include "common/text/line_reader.h"
#include "platform/stream.h"

namespace nl {

/// What a pass reads: the nodelist, or SELDE's standard input, under the
/// name its messages give it.
class PassInput {
public:
  PassInput(platform::File file, KeepLineEnd keep_line_end, std::string_view name,
            const ToolOptions& options)
      : file_(file), reader_(file, keep_line_end), name_(name), options_(options) {}
  PassInput(const PassInput&) = delete;
  PassInput& operator=(const PassInput&) = delete;

  LineReader& reader() { return reader_; }
  NodelistCrc& sum() { return sum_; }
  std::string_view name() const { return name_; }
  const ToolOptions& options() const { return options_; }

  /// Notes the state of a regular file before it is read.
  void note_state() { has_state_ = platform::regular_file_state(file_, &state_); }
  /// Whether the file noted is no longer in the state noted: written to,
  /// cut short or extended, or its entry changed. (A file put in its place
  /// under its name is another file: the one read is unchanged.)
  bool changed() const {
    platform::FileState now;
    return has_state_ && !(platform::regular_file_state(file_, &now) && now == state_);
  }

private:
  platform::File file_;
  platform::FileState state_;
  bool has_state_ = false;
  LineReader reader_;
  NodelistCrc sum_;
  std::string_view name_;
  ToolOptions options_;
};

/// The input of the run's pass over `file`, read as `keep_line_end` says,
/// `name` naming it in messages (it must outlive the run); with --verify the
/// reader feeds the sum. Made by the first call: a run has one pass.
PassInput& start_pass(platform::File file, KeepLineEnd keep_line_end, std::string_view name,
                      const ToolOptions& options);

/// The end of the pass: with --verify the rest of the input is read by the
/// same reader, for the sum; a read error ends the run with its message;
/// then `on_whole_input`, when given, writes what only an input read to its
/// end without error brings; then the verdict of --verify, and the trailer,
/// with the status that `outcome` gives when nothing failed.
[[noreturn]] void end_of_pass(PassInput& input, const std::function<void()>& on_whole_input = {},
                              RunOutcome outcome = RunOutcome::complete);

}  // namespace nl
