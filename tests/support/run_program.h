#pragma once
// Runs a real program of the build the way a sysop's shell would, and
// captures both streams byte for byte with the exit status.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

/// One of the three standard streams a program starts with, numbered as
/// POSIX numbers their descriptors.
enum class StandardStream { input = 0, output = 1, error = 2 };

struct RunOptions {
  std::vector<std::string> args;
  /// Bytes given on standard input (empty input when neither this nor
  /// `stdin_path` is set).
  std::string input;
  /// A file or directory opened as standard input instead of `input`.
  std::string stdin_path;
  /// Standard input is a pipe that `input` is written into, rather than a
  /// file that holds it.
  bool input_through_pipe = false;
  /// Standard input, a file, stands this many bytes into it when the
  /// program starts, as after a caller has read them.
  long input_offset = 0;
  /// A file standard output goes to instead of being captured (/dev/full).
  std::string stdout_path;
  /// POSIX hosts: standard output, or standard error, is a pipe whose reader
  /// has already gone, so that every write to it fails with a broken pipe.
  bool stdout_closed_pipe = false;
  bool stderr_closed_pipe = false;
  /// The streams the program starts without, as a shell's `<&-`, `>&-` or
  /// `2>&-` leaves them: on POSIX hosts the descriptor is closed, on Windows
  /// the handle is missing. Nothing is captured or given on such a stream.
  std::vector<StandardStream> closed_streams;
  /// POSIX hosts: standard output is a pipe that is left unread until the
  /// program has filled it, so that the program waits in its next write;
  /// then this is called, and only after it is the pipe read to its end.
  std::function<void()> while_output_held;
  /// POSIX hosts: the program starts with SIGPIPE ignored, as a shell that
  /// was itself started so passes it on; else with its default action.
  bool sigpipe_ignored = false;
  /// POSIX hosts: the program's address space is limited to this many KiB
  /// (RLIMIT_AS), so that an allocation past it fails; 0 sets no limit.
  long address_space_kib = 0;
  /// POSIX hosts: no file the program writes grows past this many KiB
  /// (RLIMIT_FSIZE), so that a run that writes without end stops; 0 sets no
  /// limit.
  long file_size_kib = 0;
  /// The working directory (on POSIX hosts of any length); the test's own
  /// when empty.
  std::string cwd;
  /// Environment changes: a value sets the variable, nullopt removes it. NL
  /// is removed unless set here, so the host's setting never leaks in.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
};

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;
  /// The program's peak resident memory in KiB where the host tells it; 0
  /// where it does not.
  long peak_memory_kib = 0;
};

RunResult run_program(const std::string& program, const RunOptions& options);

/// `text` with every "\n" as CR LF, the way the tools write it.
std::string crlf(std::string_view text);

/// The contents of a file, or an empty text when it cannot be read.
std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view bytes);

/// Makes a FIFO at `path`; false where the host has none.
bool make_fifo(const std::string& path);

/// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  /// The full path of `name` inside the directory.
  std::string file(std::string_view name) const;

private:
  std::string path_;
};

}  // namespace testing_support
