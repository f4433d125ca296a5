#include "common/frame/pass.h"

#include "common/frame/frame.h"

namespace nl {

PassInput& start_pass(platform::File file, KeepLineEnd keep_line_end, std::string_view name,
                      const ToolOptions& options) {
  // The reader's block is some 66 KiB: more than a stack should hold, so
  // the input lives in static storage, made once.
  static PassInput input(file, keep_line_end, name, options);
  if (options.verify) {
    input.note_state();
    input.reader().sum_into(&input.sum());
  }
  return input;
}

void end_of_pass(PassInput& input, const std::function<void()>& on_whole_input,
                 RunOutcome outcome) {
  // An early stop ends the writing, not the reading: the sum needs every
  // byte, read by the same descriptor as the rest.
  const bool verify = input.options().verify;
  if (verify)
    input.reader().skip_rest();
  if (input.reader().failed())
    input_error_exit(input.name());
  if (on_whole_input)
    on_whole_input();
  if (verify) {
    const NodelistCrc& crc = input.sum();
    // The sum is over the bytes read, so a change that it missed is one in
    // 65536; a change of the file's state on top of it says so in words.
    if (input.changed())
      changed_exit(input.name());
    verified_done_exit(input.name(), crc, input.options(), outcome);
  }
  done_exit(outcome);
}

}  // namespace nl
