/*
 * Checks nl::next_field, which takes one field from a span of text and returns where the next one
 * starts. split() feeds each returned position into the next call and records field and offset,
 * which the table compares. The last test calls it directly, once without a buffer and once with
 * one that is too small.
 */
#include "common/text/next_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Splits `text` with the given number of requests and returns the fields and
// the offset each request returned.
struct Split {
  std::vector<std::string> fields;
  std::vector<std::size_t> offsets;
};

Split split(std::string_view text, int requests, std::size_t capacity = 1024) {
  Split result;
  std::string storage(capacity, '\0');
  nl::FieldBuffer field{storage.data(), capacity};
  const char* position = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < requests; ++i) {
    position = nl::next_field(&field, position, end, ',');
    // The view points into storage that the next call overwrites, so the field is copied here.
    result.fields.emplace_back(field.view());
    result.offsets.push_back(static_cast<std::size_t>(position - text.data()));
  }
  return result;
}

TEST(NextField, SplitsLikeTheTools) {
  using S = std::vector<std::string>;
  using O = std::vector<std::size_t>;
  const struct {
    // A std::string keeps the length of the text that holds a NUL; a plain C string would end at
    // "Zo".
    std::string text;
    int requests;
    S fields;
    O offsets;
    const char* why;
  } cases[] = {
      {"", 2, {"", ""}, {0, 0}, "an empty line gives empty fields at its end"},
      {",,,", 5, {"", "", "", "", ""}, {1, 2, 3, 3, 3}, "three commas give four empty fields"},
      {"Zone,2,Some_Name", 4, {"Zone", "2", "Some_Name", ""}, {5, 7, 16, 16}, "no newline"},
      {"Zone,2,Some_Name\n", 3, {"Zone", "2", "Some_Name\n"}, {5, 7, 17}, "the newline is data"},
      {" a \"b\";c,d", 2, {" a \"b\";c", "d"}, {9, 10}, "only the comma separates"},
      {std::string("Zo\0ne,1", 7), 2, {std::string("Zo\0ne", 5), "1"}, {6, 7}, "NUL is data"},
      {",123,x", 2, {"", "123"}, {1, 5}, "a leading comma is an empty keyword"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Split result = split(c.text, c.requests);
    EXPECT_EQ(result.fields, c.fields);
    EXPECT_EQ(result.offsets, c.offsets);
  }
}

TEST(NextField, SkipModeWritesNothingAndCutsAtCapacity) {
  std::string text = "Keyword,2";
  const char* position = nl::next_field(nullptr, text.data(), text.data() + text.size(), ',');
  EXPECT_EQ(position, text.data() + 8);

  char storage[4] = {'x', 'x', 'x', 'x'};
  // The buffer is told of three of the four bytes, so the last one shows any write past the
  // capacity. The returned position is still 8, seven letters and the comma.
  nl::FieldBuffer small{storage, 3};
  position = nl::next_field(&small, text.data(), text.data() + text.size(), ',');
  EXPECT_EQ(small.view(), "Key");
  EXPECT_EQ(storage[3], 'x');
  EXPECT_EQ(position, text.data() + 8) << "the whole field is consumed";
}

}  // namespace
