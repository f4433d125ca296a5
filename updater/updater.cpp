#include "updater/updater.h"

#include <new>
#include <string>
#include <vector>

#include "common/frame/frame.h"
#include "platform/files.h"
#include "updater/candidates.h"
#include "updater/chain.h"
#include "updater/folder.h"
#include "updater/messages.h"
#include "updater/report.h"
#include "common/nodelist/nodelist_location.h"

namespace updater {

namespace {

// MENDO's own options beside the shared ones.
struct Options {
  bool output = false;
  bool prune = false;
};

Options options;
nl::ToolOptions tool_options;
nl::NodelistLocation location;
const nl::NodelistSetting& setting = location.setting;
std::vector<Candidate> candidates;

void take_arguments(int argc, char** argv) {
  if (argc > 5)
    nl::usage_exit();
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-')
      nl::usage_exit();
    switch (nl::option_letter(argv[i])) {
    case 'q': tool_options.quiet = 1; break;
    case 'o': options.output = true; break;
    case 'p': options.prune = true; break;
    case 'c': location.config_path = argv[i] + 2; break;
    default: nl::usage_exit();
    }
  }
}

void gathered_line(const std::string& line, LineKind kind) {
  if (kind == LineKind::error)
    report_error(line);
  else
    report(line);
}

[[noreturn]] void run() {
  if (nl::LocationResult failed = nl::load_nl_setting(&location))
    nl::location_exit(*failed, location);
  // The lists are made in the nodelist folder, or with -O in the host's
  // temporary folder, which leaves the folders as they are.
  std::string work_dir = options.output ? platform::temporary_folder() : setting.nodelist_dir;
  remove_leftovers(work_dir);

  if (!gather_candidates(setting, &candidates, gathered_line))
    out_of_memory();
  if (!start_chain(&candidates, work_dir, setting.nodelist_base))
    fatal(no_list_error());
  build_chain(tool_options);
  judge_unapplied();

  std::string name = current_file_name();
  if (options.output) {
    write_to_standard_output(name);
    finish_run();
  }
  std::string kept = write_into_folder(setting, candidates, name);
  if (options.prune && !run_failed())
    prune(candidates, kept);
  note_other_choice(setting, kept);
  finish_run();
}

}  // namespace

void updater_main(int argc, char** argv) {
  tool_options = nl::start_tool(texts, &argc, argv);
  take_arguments(argc, argv);
  set_cleanup(discard_work_files);
  try {
    run();
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

}  // namespace updater
