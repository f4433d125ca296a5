/*
 * Takes a temporary file through its life in a real directory: created hidden under a prefix,
 * written, flushed, then placed under a final name, discarded or dropped with its owner. After
 * each ending the tests look at the directory through leftovers() and read_file, so a right return
 * value with the wrong files on disk still fails. The later tests check copying, exclusive
 * creation and the removal of leftovers.
 */
#include "platform/files.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/stream.h"
#include "tests/support/run_program.h"

using platform::NewFile;
using platform::Placed;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

constexpr const char* prefix = ".MENDO-";

// Returns bare names without the directory, so callers join or strip the path before they compare
// with NewFile::path(). An empty result means that find_first already returned false.
std::vector<std::string> leftovers(const std::string& directory) {
  std::vector<std::string> names;
  platform::PrefixListing listing;
  std::string name;
  for (bool found = listing.find_first(directory, prefix, &name); found;
       found = listing.find_next(&name))
    names.push_back(name);
  return names;
}

TEST(NewFile, IsHiddenUntilPlacedThenHasItsNameAlone) {
  TempDir dir;
  NewFile file;
  ASSERT_TRUE(file.create(dir.path(), prefix));
  std::vector<std::string> hidden = leftovers(dir.path());
  ASSERT_EQ(hidden.size(), 1u);
  EXPECT_EQ(hidden[0].rfind(prefix, 0), 0u);
  EXPECT_EQ(platform::join_path(dir.path(), hidden[0]), file.path());

  ASSERT_TRUE(file.write("line\r\n\x1A", 7));
  ASSERT_TRUE(file.flush_to_disk());
  EXPECT_EQ(file.place(dir.file("NODELIST.359").c_str()), Placed::placed);
  EXPECT_EQ(read_file(dir.file("NODELIST.359")), "line\r\n\x1A");
  EXPECT_TRUE(leftovers(dir.path()).empty());
  EXPECT_FALSE(file.is_open());
}

TEST(NewFile, NeverReplacesAnEntryOfTheFinalName) {
  TempDir dir;
  write_file(dir.file("NODELIST.359"), "another run's list\r\n");
  NewFile file;
  ASSERT_TRUE(file.create(dir.path(), prefix));
  ASSERT_TRUE(file.write("mine\r\n", 6));
  ASSERT_TRUE(file.flush_to_disk());
  // The name is taken, so place must refuse without touching the bytes behind it; a plain rename
  // on POSIX would replace them.
  EXPECT_EQ(file.place(dir.file("NODELIST.359").c_str()), Placed::exists);
  EXPECT_EQ(read_file(dir.file("NODELIST.359")), "another run's list\r\n");
  // The temporary file waits for the caller to give it up.
  EXPECT_EQ(leftovers(dir.path()).size(), 1u);
  EXPECT_TRUE(file.discard());
  EXPECT_TRUE(leftovers(dir.path()).empty());
}

TEST(NewFile, GoesWithItsOwnerWhenNeverPlaced) {
  TempDir dir;
  {
    // The inner block ends the object's life before the directory is listed; neither place nor
    // discard is called.
    NewFile file;
    ASSERT_TRUE(file.create(dir.path(), prefix));
    ASSERT_TRUE(file.write("half a list", 11));
  }
  EXPECT_TRUE(leftovers(dir.path()).empty());
}

TEST(NewFile, FailsInAFolderThatIsNotThere) {
  TempDir dir;
  NewFile file;
  EXPECT_FALSE(file.create(dir.file("missing"), prefix));
  EXPECT_FALSE(file.is_open());
}

TEST(CopyFile, CopiesFromTheFirstByteWhateverThePosition) {
  TempDir dir;
  std::string bytes;
  // Each line is 50 bytes, so the source holds 1,000,000: 244 full blocks of 4096 and a last one
  // of 576, which makes the copy loop and end on a partial block.
  for (int i = 0; i < 20000; ++i)
    bytes += "1,2,Invented_Node,Somewhere,Nobody,000-0000,9600\r\n";
  NewFile from;
  ASSERT_TRUE(from.create(dir.path(), prefix));
  ASSERT_TRUE(from.write(bytes.data(), bytes.size()));
  std::int64_t size = 0;
  ASSERT_TRUE(platform::file_size(from.file(), &size));
  EXPECT_EQ(size, static_cast<std::int64_t>(bytes.size()));

  NewFile out;
  ASSERT_TRUE(out.create(dir.path(), prefix));
  char block[4096];
  // No rewind comes between the write above and this call, so a copy begun at the end of the
  // written bytes would come out empty.
  EXPECT_EQ(platform::copy_file(from.file(), out.file(), block, sizeof block),
            platform::Copied::copied);
  std::string copied = read_file(out.path());
  EXPECT_EQ(copied.size(), bytes.size());
  EXPECT_TRUE(copied == bytes);
}

TEST(CreateExclusive, RefusesAnyEntryOfTheName) {
  TempDir dir;
  platform::File file;
  ASSERT_TRUE(platform::create_exclusive(dir.file("NEW.001").c_str(), &file));
  platform::close_file(file);
  // The entry made above is empty and closed, and still counts as taken.
  EXPECT_FALSE(platform::create_exclusive(dir.file("NEW.001").c_str(), &file));
  write_file(dir.file("OLD.001"), "kept");
  EXPECT_FALSE(platform::create_exclusive(dir.file("OLD.001").c_str(), &file));
  EXPECT_EQ(read_file(dir.file("OLD.001")), "kept");
}

TEST(RemoveLeftover, RemovesAFreeTemporaryFileAndLeavesAHeldOne) {
  TempDir dir;
  // A temporary file nobody holds, as a killed run leaves it.
  write_file(dir.file(".MENDO-1-0000000000000000"), "half a list");
  NewFile held;
  ASSERT_TRUE(held.create(dir.path(), prefix));
  ASSERT_TRUE(held.write("being written", 13));

  EXPECT_EQ(platform::remove_leftover(dir.file(".MENDO-1-0000000000000000").c_str()),
            platform::Leftover::removed);
  // held is still open here, which tells its file from the free one above.
  EXPECT_EQ(platform::remove_leftover(held.path().c_str()), platform::Leftover::in_use);
  EXPECT_EQ(platform::remove_leftover(dir.file(".MENDO-2-0000000000000000").c_str()),
            platform::Leftover::gone);
  EXPECT_EQ(leftovers(dir.path()),
            std::vector<std::string>{held.path().substr(dir.path().size() + 1)});
  EXPECT_EQ(held.place(dir.file("NODELIST.359").c_str()), Placed::placed);
  EXPECT_EQ(read_file(dir.file("NODELIST.359")), "being written");
}

}  // namespace
