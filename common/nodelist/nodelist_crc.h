#pragma once
// The check value of a nodelist: the CRC-16 of everything after its first
// line, with every line end counted as CR LF whatever the file holds, and the
// value that the first line gives for it (" : " and one to five digits at its
// end).

#include <cstddef>
#include <cstdint>

#include "common/text/line_reader.h"

namespace nl {

class NodelistCrc final : public TextSink {
public:
  NodelistCrc() = default;

  /// The sum of a part of the contents after the first line, begun at 0, to
  /// be joined to the sum of what comes before it by append(); `after_cr`
  /// tells whether the byte just before the part was a CR.
  static NodelistCrc continuing(bool after_cr);

  /// Takes the next bytes of the text as read, in any slices, up to the
  /// Ctrl-Z that ends it (which is not given).
  void feed(const char* data, std::size_t size) override;

  /// True when the first line ends in " : " and one to five digits that make
  /// at most 65535; false also when there was no text at all.
  bool has_value() const;
  /// The value the first line gives; 0 without one.
  std::uint16_t first_line_value() const;
  /// The sum of the contents after the first line, so far.
  std::uint16_t contents() const { return crc_; }
  bool matches() const { return has_value() && first_line_value() == contents(); }

  /// Takes `later`, a sum made by continuing() over the bytes that follow
  /// those given here, which must have held the end of the first line, as if
  /// they had been fed here.
  void append(const NodelistCrc& later);

private:
  void keep_tail(const char* data, std::size_t size);
  // The value at the end of the first line, when it holds one.
  bool tail_value(std::uint16_t* value) const;

  bool seen_text_ = false;
  bool in_first_line_ = true;
  // Whether the last byte given, after the first line, was a CR: an LF at the
  // start of the next slice then needs none added.
  bool after_cr_ = false;
  std::uint16_t crc_ = 0;
  // The bytes summed, each LF alone counting with the CR it is summed as.
  std::uint64_t summed_size_ = 0;
  // The last bytes of the first line: " : ", five digits and a CR.
  char tail_[9];
  std::size_t tail_size_ = 0;
};

}  // namespace nl
