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
  // The last bytes of the first line: " : ", five digits and a CR.
  char tail_[9];
  std::size_t tail_size_ = 0;
};

}  // namespace nl
