#include "fuzz/reference.h"

namespace fuzz {

namespace {

constexpr std::size_t line_capacity = 1023;

}  // namespace

std::string as_read(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  std::size_t end = text.find('\x1a');
  if (end == std::string_view::npos)
    end = text.size();
  text = text.substr(0, end);
  for (std::size_t at = 0;;) {
    std::size_t pair = text.find("\r\n", at);
    if (pair == std::string_view::npos) {
      result += text.substr(at);
      return result;
    }
    result += text.substr(at, pair - at);
    at = pair + 1;
  }
}

std::vector<std::string> whole_lines(std::string_view text) {
  std::string read = as_read(text);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < read.size()) {
    std::size_t lf = read.find('\n', at);
    std::size_t stop = lf == std::string::npos ? read.size() : lf;
    lines.push_back(read.substr(at, std::min(stop - at, line_capacity)));
    at = stop + 1;
  }
  return lines;
}

std::vector<std::string> line_pieces(std::string_view text) {
  std::string read = as_read(text);
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < read.size()) {
    std::size_t lf = read.find('\n', at);
    std::size_t stop = lf == std::string::npos ? read.size() : lf + 1;
    std::size_t size = std::min(stop - at, line_capacity);
    pieces.push_back(read.substr(at, size));
    at += size;
  }
  return pieces;
}

std::string_view first_field(std::string_view line) { return line.substr(0, line.find(',')); }

}  // namespace fuzz
