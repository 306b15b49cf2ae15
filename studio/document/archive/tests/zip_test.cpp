/*
 * Tests the ZIP writer and reader: round trips of mixed entries, acceptance by the system unzip
 * tool, read_zip's limits on inflated size and entry count, selective reading through a name
 * filter, and refusal of damaged or foreign bytes. sample_entries supplies a fixed set covering an
 * empty member, incompressible random bytes, highly compressible zeros with an explicit time
 * stamp, and a name with parent-folder parts. run executes shell commands for the unzip checks.
 */
#include "studio/document/archive/zip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>

namespace corvane::archive {
namespace {

namespace fs = std::filesystem;

// The fixed seed makes the bytes the same on every run, and random bytes do not compress, so this
// entry stays stored.
std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 engine(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(engine() & 0xFF);
  return bytes;
}

std::vector<ZipEntry> sample_entries() {
  return {
      {"document.json", R"({"name":"Lamp"})", {}},
      {"assets/empty.bin", "", {}},
      {"assets/photo.png", random_bytes(100000, 7), {}},  // does not shrink: stored
      {"assets/zeros.txt", std::string(200000, '0'), {2024, 5, 17, 13, 45, 30}},
      {"../../looks/like/a/path.txt", "only a name", {}},
  };
}

// Runs a shell command with stderr merged into stdout and returns everything it printed, or an
// empty text when popen fails.
std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
  ::pclose(pipe);
  return output;
}

TEST(Zip, WhatIsWrittenReadsBackUnchanged) {
  const auto entries = sample_entries();
  const auto archive = write_zip(entries);
  ASSERT_TRUE(archive);
  const ZipReadResult read = read_zip(*archive);
  ASSERT_TRUE(read);
  ASSERT_EQ(read.entries.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(read.entries[i].name, entries[i].name);
    EXPECT_EQ(read.entries[i].bytes, entries[i].bytes) << entries[i].name;
    EXPECT_EQ(read.entries[i].modified.year, entries[i].modified.year);
    EXPECT_EQ(read.entries[i].modified.minute, entries[i].modified.minute);
  }
  // The 100,000 random bytes cannot shrink and the 200,000 zeros deflate to very little, so the
  // archive stays under 102,000 bytes.
  EXPECT_LT(archive->size(), 100000u + 2000u);  // the zeros were deflated

  // An archive with no entries must still read back as a valid zip with an empty list.
  const auto empty = write_zip({});
  ASSERT_TRUE(empty);
  const ZipReadResult none = read_zip(*empty);
  EXPECT_TRUE(none);
  EXPECT_TRUE(none.entries.empty());
}

TEST(Zip, UnzipAcceptsTheArchiveWithItsDates) {
  // Skipped where unzip is absent, since this check depends on that external tool.
  if (run("command -v unzip").empty()) GTEST_SKIP() << "unzip is not installed";
  // The process id in the file name keeps parallel runs from writing to the same file.
  const fs::path file = fs::temp_directory_path() / ("corvane-zip-" + std::to_string(::getpid()) + ".zip");
  std::ofstream(file, std::ios::binary) << *write_zip(sample_entries());
  const std::string tested = run("unzip -t " + file.string());
  EXPECT_NE(tested.find("No errors detected"), std::string::npos) << tested;
  const std::string listed = run("unzip -l " + file.string());
  // The listing must show each member's date and minute: the default for entries given none, and
  // the explicit stamp for zeros.txt.
  EXPECT_NE(listed.find("2026-01-01 00:00   document.json"), std::string::npos) << listed;
  EXPECT_NE(listed.find("2024-05-17 13:45   assets/zeros.txt"), std::string::npos) << listed;
  fs::remove(file);
}

TEST(Zip, InflatingStopsAtTheLimit) {
  const std::vector<ZipEntry> bomb = {{"a", std::string(1000, 'x'), {}}, {"b", std::string(10'000'000, 'x'), {}}};
  const auto archive = write_zip(bomb);
  ASSERT_TRUE(archive);
  ASSERT_LT(archive->size(), 30000u);

  // The limit counts total inflated bytes across members: 1,000 + 10,000,000 = 10,001,000 fits
  // exactly, and one byte less fails.
  const std::pair<std::uint64_t, bool> cases[] = {
      {10'001'000, true},   // exactly everything
      {10'000'999, false},  // one byte short
      {1'000'000, false},
      {999, false},  // the first member alone is over
  };
  for (const auto& [limit, fits] : cases) {
    const ZipReadResult read = read_zip(*archive, {limit, 100});
    EXPECT_EQ(static_cast<bool>(read), fits) << limit;
    if (!fits) {
      EXPECT_EQ(read.problem, ZipProblem::too_large) << limit;
    }
  }
  // With a 1 GiB byte limit but an entry limit of 1, the two members fail on the count instead.
  EXPECT_EQ(read_zip(*archive, {1u << 30, 1}).problem, ZipProblem::too_many_entries);
}

TEST(Zip, OnlyWantedMembersAreReadAndDeclaredSizesAreCheckedFirst) {
  const std::vector<ZipEntry> entries{{"junk.bin", std::string(10'000'000, '\0'), {}}, {"keep.txt", "kept", {}}};
  const auto archive = write_zip(entries);
  ASSERT_TRUE(archive);
  // The junk alone is over the limit, but it is passed over unread.
  const ZipReadResult read = read_zip(*archive, {1000, 100, [](std::string_view name) { return name == "keep.txt"; }});
  ASSERT_TRUE(read);
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(read.entries[0].bytes, "kept");

  // The central directory's declared sizes, raised or lowered: refused before inflating, or damaged.
  const std::size_t directory = archive->find("PK\x01\x02");
  ASSERT_NE(directory, std::string::npos);
  const auto with_size = [&](std::uint32_t size) {
    std::string patched = *archive;
    for (int k = 0; k < 4; ++k) patched[directory + 24 + k] = char((size >> (8 * k)) & 0xFF);
    return patched;
  };
  // A declared size near 2 GiB against a 64 MiB limit is refused from the header alone. A size of
  // 1000 that disagrees with the inflated data is reported as damaged.
  EXPECT_EQ(read_zip(with_size(0x7FFF'0000u), {64u << 20, 100}).problem, ZipProblem::too_large);
  EXPECT_EQ(read_zip(with_size(1000), {64u << 20, 100}).problem, ZipProblem::damaged);
}

TEST(Zip, DamagedOrForeignBytesAreRefusedNeverRead) {
  const std::string archive = *write_zip(sample_entries());
  std::string flipped = archive;
  flipped[60] = static_cast<char>(flipped[60] ^ 0x55);  // inside document.json's data

  const std::pair<std::string, ZipProblem> cases[] = {
      {"", ZipProblem::not_a_zip},
      {"PK", ZipProblem::not_a_zip},
      {"{\"app\":\"corvane\"}", ZipProblem::not_a_zip},
      {archive.substr(0, archive.size() / 2), ZipProblem::damaged},
      {archive.substr(0, archive.size() - 1), ZipProblem::damaged},
      {flipped, ZipProblem::damaged},
  };
  for (const auto& [bytes, problem] : cases) {
    const ZipReadResult read = read_zip(bytes);
    EXPECT_FALSE(read) << bytes.size();
    EXPECT_EQ(read.problem, problem) << bytes.size();
  }
  // Every truncation of a small archive is refused without reading past its end.
  const std::string small = *write_zip(std::vector<ZipEntry>{{"x.txt", "hello", {}}});
  // Every prefix, from zero bytes up to one byte short of the full archive, must be refused.
  for (std::size_t size = 0; size < small.size(); ++size) EXPECT_FALSE(read_zip(small.substr(0, size))) << size;
}

}  // namespace
}  // namespace corvane::archive
