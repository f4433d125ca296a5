#pragma once
// Plain models of what the tools make of their input, written apart from
// their code, to check the real programs' output by.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

/// `text` as the tools read it: up to the first Ctrl-Z, CR LF as LF, in
/// pieces of at most 1023 characters, each with the LF that ends it.
inline std::vector<std::string> pieces_as_read(std::string text) {
  text = text.substr(0, text.find('\x1a'));
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
    text.erase(at, 1);
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t lf = text.find('\n', at);
    std::size_t size =
        std::min<std::size_t>(lf == std::string::npos ? text.size() - at : lf + 1 - at, 1023);
    pieces.push_back(text.substr(at, size));
    at += size;
  }
  return pieces;
}

/// What VARPO writes for a nodelist `text`: every piece read reduced to its
/// keyword, number and sysop, a comment as read.
inline std::string reduced_model(const std::string& text) {
  std::string out;
  for (const std::string& piece : pieces_as_read(text)) {
    if (piece[0] == ';') {
      out += piece;
      continue;
    }
    std::string fields[5];
    std::size_t from = 0;
    for (int i = 0; i < 5 && from <= piece.size(); ++i) {
      std::size_t comma = piece.find(',', from);
      fields[i] = piece.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      from = comma == std::string::npos ? piece.size() + 1 : comma + 1;
    }
    out += fields[0] + "," + fields[1] + ",-,-," + fields[4] + ",,,\n";
  }
  return crlf(out);
}

}  // namespace testing_support
