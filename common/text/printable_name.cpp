#include "common/text/printable_name.h"

#include "common/text/text_output.h"

namespace nl {

namespace {

char printed(char c) { return prints_as_is(static_cast<unsigned char>(c)) ? c : control_byte_mark; }

}  // namespace

std::string printable_name(std::string_view name) {
  std::string text(name.size(), control_byte_mark);
  for (std::size_t i = 0; i < name.size(); ++i)
    text[i] = printed(name[i]);
  return text;
}

void err_write_name(std::string_view name) {
  // A long path goes out in parts, each as the whole name would.
  char buffer[256];
  while (!name.empty()) {
    std::size_t part = name.size() < sizeof buffer ? name.size() : sizeof buffer;
    for (std::size_t i = 0; i < part; ++i)
      buffer[i] = printed(name[i]);
    err_write(std::string_view(buffer, part));
    name.remove_prefix(part);
  }
}

}  // namespace nl
