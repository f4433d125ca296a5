/*
 * Each helper fills a RunOptions and leaves starting, waiting and capturing to run_program;
 * run_on_nodelist gets there through run_with_nl.
 */
#include "tests/support/run_tool.h"

#include <utility>

namespace testing_support {

const char* const selde_program = SELDE_PATH;
const char* const varpo_program = VARPO_PATH;
const char* const krune_program = KRUNE_PATH;
const char* const nlgen_program = NLGEN_PATH;
const char* const mendo_program = MENDO_PATH;
const char* const trovo_program = TROVO_PATH;

RunResult run_selde(std::vector<std::string> args, std::string input) {
  // No NL is set here, and run_program drops the one the test itself inherited, so SELDE runs
  // without it.
  RunOptions options;
  options.args = std::move(args);
  options.input = std::move(input);
  return run_program(selde_program, options);
}

RunResult run_with_nl(const std::string& program, const std::string& nl,
                      std::vector<std::string> args, const std::string& stdout_path) {
  RunOptions options;
  options.args = std::move(args);
  options.env = {{"NL", nl}};
  options.stdout_path = stdout_path;
  return run_program(program, options);
}

RunResult run_on_nodelist(const std::string& program, const std::string& nodelist,
                          std::vector<std::string> args) {
  // Its destructor deletes the folder, so it must outlive the run; run_program returns only after
  // the program has ended.
  TempDir dir;
  write_file(dir.file("nodelist.001"), nodelist);
  return run_with_nl(program, dir.path(), std::move(args));
}

}  // namespace testing_support
