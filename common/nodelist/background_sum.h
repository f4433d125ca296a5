#pragma once
// The check value of --verify, summed beside the pass from the very bytes
// the pass reads: the reader hands each block it brings in to this sink,
// and a thread of its own sums it straight out of the reader's block
// (common/text/block_handoff) while the pass reads the lines. The pass pays
// for neither a copy nor the sum, and a list that changes while it is read
// is summed as the pass saw it. Without a thread to be had the pass sums
// everything.

#include <cstddef>
#include <cstdint>

#include "common/nodelist/nodelist_crc.h"
#include "common/text/block_handoff.h"
#include "common/text/line_reader.h"

namespace nl {

class BackgroundSum final : public TextSink, BlockWork {
public:
  BackgroundSum() = default;
  BackgroundSum(const BackgroundSum&) = delete;
  BackgroundSum& operator=(const BackgroundSum&) = delete;
  ~BackgroundSum() { finish(); }

  /// Starts the thread, before anything is fed.
  void start();

  /// Takes the next bytes of the text, in any slices, up to the Ctrl-Z that
  /// ends it (which is not given). They are summed beside the caller, who
  /// keeps them unchanged until the next feed(), reclaim() or finish().
  void feed(const char* data, std::size_t size) override;
  /// Returns once the bytes fed last have been summed.
  void reclaim() override { handoff_.take_back(); }

  /// Waits until every byte fed has been summed, and gives the sum. Nothing
  /// may be fed after it.
  const NodelistCrc& finish();

  /// How many of the bytes fed the pass summed itself, the thread not having
  /// begun them yet.
  std::uint64_t summed_in_pass() const { return handoff_.done_in_pass(); }

private:
  void work_on(const char* data, std::size_t size) override { crc_.feed(data, size); }

  NodelistCrc crc_;
  BlockHandoff handoff_{this};
};

}  // namespace nl
