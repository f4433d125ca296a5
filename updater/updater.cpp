#include "updater/updater.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/frame/frame.h"
#include "common/nodelist/nodelist_location.h"
#include "common/text/text_output.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "updater/candidates.h"
#include "updater/chain.h"
#include "updater/folder.h"
#include "updater/messages.h"
#include "updater/report.h"

namespace updater {

namespace {

// MENDO's own options beside the shared ones.
struct Options {
  bool output = false;
  bool prune = false;
};

// What the arguments ask for.
struct Arguments {
  Options options;
  nl::ToolOptions tool;
};

void take_arguments(int argc, char** argv, Arguments* arguments, nl::NodelistLocation* location) {
  if (argc > 5)
    nl::usage_exit();
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-')
      nl::usage_exit();
    switch (nl::option_letter(argv[i])) {
    case 'q': arguments->tool.quiet = 1; break;
    case 'o': arguments->options.output = true; break;
    case 'p': arguments->options.prune = true; break;
    case 'c': location->config_path = argv[i] + 2; break;
    default: nl::usage_exit();
    }
  }
}

// The lines of the run on standard error: one block after the banner, and
// whether one of them was an error. While the folders may still be listed
// again, the lines are held, so that only those of the last listing go out.
class Lines final : public ReportSink {
public:
  void report(const Report& line) override {
    write(message_line(line));
    if (is_error(line.event))
      failed_ = true;
  }
  void write(std::string_view text) {
    if (holding_)
      held_ += text;
    else
      put(text);
  }
  void fail() { failed_ = true; }
  bool failed() const { return failed_; }

  /// Holds the lines from here on.
  void hold() { holding_ = true; }
  /// Writes the lines held, and every line from here on as it comes.
  void release() {
    holding_ = false;
    if (!held_.empty())
      put(held_);
    held_.clear();
  }
  /// Forgets the lines held and whether one was an error.
  void drop_held() {
    held_.clear();
    failed_ = false;
  }

  Lines() = default;
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;

private:
  void put(std::string_view text) {
    if (!started_) {
      nl::err_write(block_start);
      started_ = true;
    }
    nl::err_write(text);
  }

  bool started_ = false;
  bool failed_ = false;
  bool holding_ = false;
  std::string held_;
};

// What a run holds from start to end: its big readers and writer off the
// stack, and its lines.
struct Run {
  std::unique_ptr<CandidateGatherer> gatherer{new CandidateGatherer};
  std::unique_ptr<Chain> chain{new Chain};
  Lines lines;
};

// Every end of the run removes the lists it made and did not place.
[[noreturn]] void end_run(Run& run, const RunEnd& end) {
  if (run.chain)
    run.chain->discard_work_files();
  run.lines.release();
  if (end) {
    if (end->event == Event::output_failed)
      nl::output_error_exit();
    run.lines.report(*end);
    nl::failed_exit();
  }
  if (run.lines.failed())
    nl::failed_exit();
  nl::done_exit();
}

[[noreturn]] void out_of_memory(Run& run) {
  if (run.chain)
    run.chain->discard_work_files();
  run.lines.release();
  nl::memory_exit();
}

// The chain of the candidates gathered, built and judged.
RunEnd make_chain(const nl::ToolOptions& tool, const nl::NodelistSetting& setting,
                  const std::string& work_dir, bool temporary, std::vector<Candidate>* candidates,
                  Run& run) {
  Chain& chain = *run.chain;
  if (!chain.start(candidates, work_dir, setting.nodelist_base, temporary)) {
    Report none = report_of(Event::no_list, setting.nodelist_dir, setting.nodediff_dir);
    none.third = setting.nodelist_base;
    none.fourth = setting.nodediff_base;
    return none;
  }
  if (RunEnd end = chain.build(tool, run.lines))
    return end;
  chain.judge_unapplied(run.lines);
  return {};
}

[[noreturn]] void go(const Arguments& arguments, nl::NodelistLocation& location, Run& run) {
  if (nl::LocationResult failed = nl::load_nl_setting(&location))
    nl::location_exit(*failed, location);
  const nl::NodelistSetting& setting = location.setting;
  const Options& options = arguments.options;
  // The lists are made in the nodelist folder, or with -O in the host's
  // temporary folder, which leaves the folders as they are.
  std::string work_dir = options.output ? platform::temporary_folder() : setting.nodelist_dir;
  remove_leftovers(work_dir);

  std::vector<Candidate> candidates;
  auto gathered = [&run](const std::string& line, LineKind kind) {
    run.lines.write(line);
    if (kind == LineKind::error)
      run.lines.fail();
  };
  // A run beside this one that prunes moves the folders on under this one:
  // a candidate listed is gone when it is read. The folders are then listed
  // again, a few times at most, so that the run ends as one started after
  // that one would; the last listing's lines alone go out.
  constexpr int listings = 4;
  RunEnd end;
  for (int listing = 1;; ++listing) {
    candidates.clear();
    run.lines.hold();
    if (!run.gatherer->gather(setting, &candidates, gathered))
      out_of_memory(run);
    end = make_chain(arguments.tool, setting, work_dir, options.output, &candidates, run);
    bool moved_on =
        run.gatherer->met_gone() || ((end || run.lines.failed()) && any_gone(candidates));
    if (!moved_on || listing == listings)
      break;
    run.lines.drop_held();
    run.chain->discard_work_files();
    run.chain.reset();
    run.chain.reset(new Chain);
  }
  if (end)
    end_run(run, end);
  run.lines.release();
  Chain& chain = *run.chain;

  std::string name = chain.current_file_name();
  // A damaged copy under that name is left as it is, and told.
  RunEnd damaged = chain.damaged_copy();
  if (damaged)
    damaged->output = options.output;
  if (options.output) {
    RunEnd end = write_to_standard_output(chain, name, run.lines);
    end_run(run, end ? end : damaged);
  }
  if (damaged)
    end_run(run, damaged);
  std::string kept;
  if (RunEnd end = write_into_folder(chain, setting, candidates, name, run.lines, &kept))
    end_run(run, end);
  if (options.prune && !run.lines.failed())
    prune(chain.current_list(), candidates, kept, run.lines);
  note_other_choice(setting, kept, run.lines);
  end_run(run, {});
}

}  // namespace

void updater_main(int argc, char** argv) {
  Arguments arguments;
  arguments.tool = nl::start_tool(texts, &argc, argv);
  nl::NodelistLocation location;
  take_arguments(argc, argv, &arguments, &location);
  Run run;
  try {
    go(arguments, location, run);
  } catch (const std::bad_alloc&) {
    out_of_memory(run);
  }
}

}  // namespace updater
