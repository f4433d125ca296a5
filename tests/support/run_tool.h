#pragma once
// The tools of this build run the ways the tests need most: SELDE on given
// input, VARPO, KRUNE and MENDO on the folder that NL names.

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

/// The programs under test, as built beside the tests.
extern const char* const selde_program;
extern const char* const varpo_program;
extern const char* const krune_program;
extern const char* const nlgen_program;
extern const char* const mendo_program;
extern const char* const trovo_program;

/// SELDE with `args`, `input` on its standard input.
RunResult run_selde(std::vector<std::string> args, std::string input);

/// `program` with `args` and NL set to `nl`; standard output goes to
/// `stdout_path` instead of being captured when one is given.
RunResult run_with_nl(const std::string& program, const std::string& nl,
                      std::vector<std::string> args = {}, const std::string& stdout_path = {});

/// `program` with `args` on `nodelist`, written as nodelist.001 into a fresh
/// directory that NL names.
RunResult run_on_nodelist(const std::string& program, const std::string& nodelist,
                          std::vector<std::string> args = {});

}  // namespace testing_support
