#include "tests/support/run_program.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

// windows.h first: psapi.h uses its types.
#include <windows.h>

#include <psapi.h>

namespace testing_support {

namespace {

[[noreturn]] void fail(const char* what, const std::string& name) {
  std::fprintf(stderr, "run_program: %s %s: error %lu\n", what, name.c_str(), GetLastError());
  std::abort();
}

// A handle the child inherits as one of its standard streams.
HANDLE inheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  // Backup semantics let a directory open as well, so that a test can hand a
  // program a directory as its input, as a shell's redirection can.
  HANDLE handle = CreateFileA(
      path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &attributes,
      disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    fail("cannot open", path);
  return handle;
}

// The output a test names as the POSIX devices: NUL takes everything; in
// place of a full disk, a pipe whose reading end is already closed refuses
// every write.
HANDLE output_handle(const std::string& path) {
  if (path == "/dev/null")
    return inheritable("NUL", GENERIC_WRITE, OPEN_EXISTING);
  if (path == "/dev/full") {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    HANDLE read_end, write_end;
    if (!CreatePipe(&read_end, &write_end, &attributes, 0))
      fail("cannot make a pipe for", path);
    CloseHandle(read_end);
    return write_end;
  }
  return inheritable(path, GENERIC_WRITE, CREATE_ALWAYS);
}

// One argument quoted so that the child's C runtime splits it back out
// unchanged: backslashes double only where a quote follows them.
void append_argument(std::string& line, const std::string& argument) {
  if (!line.empty())
    line += ' ';
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    line += argument;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"')
      line.append(2 * backslashes + 1, '\\');
    else
      line.append(backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, '\\');
  line += '"';
}

bool same_name(std::string_view entry, const std::string& name) {
  if (entry.size() <= name.size() || entry[name.size()] != '=')
    return false;
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, entry.data(),
                        static_cast<int>(name.size()), name.data(),
                        static_cast<int>(name.size())) == CSTR_EQUAL;
}

// The test's own environment with the changes of `options`: NL removed
// unless set there. Variable names do not differ by case on this host.
std::string child_environment(const RunOptions& options) {
  std::vector<std::string> removed{"NL"};
  for (const auto& change : options.env)
    removed.push_back(change.first);

  std::string block;
  char* strings = GetEnvironmentStringsA();
  for (const char* entry = strings; *entry; entry += std::strlen(entry) + 1) {
    bool keep = true;
    // Entries such as "=C:=C:\TEMP" hold the current directory of each drive.
    if (entry[0] != '=') {
      for (const auto& name : removed)
        keep = keep && !same_name(entry, name);
    }
    if (keep) {
      block += entry;
      block += '\0';
    }
  }
  FreeEnvironmentStringsA(strings);
  for (const auto& [name, value] : options.env) {
    if (value) {
      block += name + "=" + *value;
      block += '\0';
    }
  }
  block += '\0';
  return block;
}

std::string full_path(const std::string& path) {
  char buffer[MAX_PATH * 4];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : path;
}

}  // namespace

RunResult run_program(const std::string& program, const RunOptions& options) {
  TempDir scratch;
  std::string in_path = options.stdin_path;
  HANDLE pipe_read = nullptr, pipe_write = nullptr;
  if (options.input_through_pipe) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
    if (!CreatePipe(&pipe_read, &pipe_write, &attributes, 0))
      fail("cannot make a pipe for", "standard input");
    SetHandleInformation(pipe_write, HANDLE_FLAG_INHERIT, 0);
  } else if (in_path.empty()) {
    in_path = scratch.file("stdin");
    write_file(in_path, options.input);
  }
  std::string out_path = options.stdout_path.empty() ? scratch.file("stdout") : options.stdout_path;
  std::string err_path = scratch.file("stderr");

  // The program's path is taken whole, so a change of directory for the
  // child cannot change which program runs.
  std::string application = full_path(program);
  std::string command_line;
  append_argument(command_line, program);
  for (const auto& argument : options.args)
    append_argument(command_line, argument);
  std::string environment = child_environment(options);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  if (options.input_through_pipe) {
    startup.hStdInput = pipe_read;
  } else {
    startup.hStdInput = inheritable(in_path, GENERIC_READ, OPEN_EXISTING);
    LARGE_INTEGER offset{};
    offset.QuadPart = options.input_offset;
    SetFilePointerEx(startup.hStdInput, offset, nullptr, FILE_BEGIN);
  }
  startup.hStdOutput = output_handle(out_path);
  startup.hStdError = inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS);
  // A stream the program starts without: no handle at all, which the child
  // finds as a null or an invalid one.
  for (StandardStream stream : options.closed_streams) {
    HANDLE* handle = stream == StandardStream::input    ? &startup.hStdInput
                     : stream == StandardStream::output ? &startup.hStdOutput
                                                        : &startup.hStdError;
    CloseHandle(*handle);
    *handle = INVALID_HANDLE_VALUE;
  }

  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessA(
      application.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
      environment.data(), options.cwd.empty() ? nullptr : options.cwd.c_str(), &startup, &process);
  DWORD start_error = started ? 0 : GetLastError();
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (handle != INVALID_HANDLE_VALUE)
      CloseHandle(handle);
  }
  // Written while the program reads; a program that stops reading early
  // makes the write fail, which ends it.
  std::thread writer;
  if (options.input_through_pipe) {
    writer = std::thread([&options, pipe_write, started] {
      std::string_view rest = started ? std::string_view(options.input) : std::string_view();
      while (!rest.empty()) {
        DWORD n = 0;
        if (!WriteFile(pipe_write, rest.data(), static_cast<DWORD>(rest.size()), &n, nullptr) ||
            n == 0)
          break;
        rest.remove_prefix(n);
      }
      CloseHandle(pipe_write);
    });
  }
  RunResult result;
  if (!started) {
    if (writer.joinable())
      writer.join();
    result.err =
        "run_program: cannot start " + application + ": error " + std::to_string(start_error);
    result.status = 127;
    return result;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  if (writer.joinable())
    writer.join();
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  // kernel32's own form of the call, so no psapi library is needed.
  PROCESS_MEMORY_COUNTERS memory{};
  if (K32GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory))
    result.peak_memory_kib = static_cast<long>(memory.PeakWorkingSetSize / 1024);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.status = static_cast<int>(exit_code);
  if (options.stdout_path.empty())
    result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

TempDir::TempDir() {
  // No mkdtemp here: a name made of the process id and a counter, taken
  // only when creating the directory succeeds.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    std::string name =
        "nltest." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(counter++);
    std::error_code error;
    if (std::filesystem::create_directory(base / name, error)) {
      path_ = (base / name).string();
      return;
    }
    if (error)
      std::abort();
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const { return path_ + "\\" + std::string(name); }

bool make_fifo(const std::string&) { return false; }

}  // namespace testing_support
