// Collections in process, on files in memory: many threads give what one gives, the messages come
// in the order given, and a group file holds every program that converted.
#include "convert/collection.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "calc/ti89_program.h"
#include "support/text_files.h"

namespace quorlen {
namespace {

using testing::textFile;

// Keeps sources and targets in maps. Fill sources before the run and leave it alone until the run
// ends: read and identity look at it without the lock, possibly from several threads, while the
// targets are guarded by mutex_.
class MemoryFiles : public CollectionFiles {
 public:
  std::map<std::string, std::string> sources;

  Read read(const std::string& path) override {
    Read result;
    auto at = sources.find(path);
    if (at == sources.end()) {
      result.error = "No such file or directory";
      return result;
    }
    result.bytes = at->second;
    result.identity = identityOf(path);
    return result;
  }
  // A path that is not a source, such as a target still to be written, has no identity, even after
  // write has stored it.
  std::optional<FileIdentity> identity(const std::string& path) override {
    if (sources.count(path) == 0) return std::nullopt;
    return identityOf(path);
  }
  // Conversions may finish on different threads, hence the lock. A second write to the same path
  // replaces the first, and the empty result reports success.
  std::optional<std::string> write(const std::string& path, std::string_view bytes) override {
    std::lock_guard lock(mutex_);
    written_[path] = bytes;
    return std::nullopt;
  }
  // Returns a copy made under the lock, so the caller can compare it without holding mutex_.
  std::map<std::string, std::string> written() {
    std::lock_guard lock(mutex_);
    return written_;
  }

 private:
  // Numbers a file by its place in the sorted map, from 1: with A.txt, B.txt and C.txt, B.txt gets
  // 2. Different paths thus get different identities. The path must be in sources, which both
  // callers check first, and adding a source may shift the numbers of the others.
  FileIdentity identityOf(const std::string& path) const {
    return FileIdentity{
        1, static_cast<std::uint64_t>(std::distance(sources.begin(), sources.find(path)) + 1)};
  }
  std::mutex mutex_;
  std::map<std::string, std::string> written_;
};

// Keeps the calls in the order they arrive. It has no lock, so it relies on the run making its
// report calls one at a time.
class Recorder : public CollectionReport {
 public:
  std::vector<std::string> messageBlocks;
  std::vector<std::size_t> positions;
  // The view is copied into a string, so the block outlives the caller's buffer.
  void messages(std::string_view text) override { messageBlocks.emplace_back(text); }
  void progress(std::size_t position, std::size_t, const std::string&) override {
    positions.push_back(position);
  }
};

// Programs of many sizes, some with warnings and some failing.
std::map<std::string, std::string> programs(int count) {
  // The content depends only on the index, so two calls with the same count give equal maps and
  // their runs can be compared.
  std::map<std::string, std::string> files;
  for (int i = 0; i < count; ++i) {
    std::string text;
    // The first is large, so that the others finish before it.
    const int lines = i == 0 ? 800 : 1 + i % 37;
    for (int line = 0; line < lines; ++line) {
      text += line % 4 == 0 ? "Repeat K:getKey\xFCK:End\r\n" : "For(I,1,3):Disp \"A\":End\r\n";
    }
    // Output( with one argument fails to convert. Of 60 programs these are numbers 5, 16, 27, 38
    // and 49, the five failures expected below.
    if (i % 11 == 5) text += "Output(1)\r\n";
    // Counting from 100 keeps the numbers at three digits, so that the map's name order is also
    // the order of creation, up to 900 programs.
    files["P" + std::to_string(100 + i) + ".txt"] = text;
  }
  return files;
}

// The sources are listed in the map's order, which is therefore the order given that the tests
// expect in messages and group files.
CollectionPlan planFor(const MemoryFiles& files, TargetPlace place, unsigned jobs) {
  CollectionPlan plan;
  for (const auto& [path, bytes] : files.sources) plan.sources.push_back(path);
  plan.place = place;
  plan.targetPath = place == TargetPlace::kGroupFile ? "ALL.89g" : "out";
  plan.jobs = jobs;
  plan.convert.exact = true;  // the interactive run's conversion, whose failures these count
  return plan;
}

TEST(Collection, ManyThreadsGiveWhatOneGivesInTheOrderGiven) {
  MemoryFiles one, many;
  one.sources = many.sources = programs(60);
  Recorder first, second;
  const CollectionResult a = runCollection(planFor(one, TargetPlace::kFolder, 1), one, first);
  // Only the number of jobs differs from the first run, so any difference in messages or targets
  // comes from the threads.
  const CollectionResult b = runCollection(planFor(many, TargetPlace::kFolder, 8), many, second);
  EXPECT_EQ(a.programs, 60u);
  EXPECT_EQ(a.failed, 5u);
  EXPECT_EQ(a.converted, 55u);
  EXPECT_TRUE(a.remarks);
  EXPECT_EQ(b.programs, a.programs);
  EXPECT_EQ(b.failed, a.failed);
  EXPECT_EQ(first.messageBlocks, second.messageBlocks);
  EXPECT_EQ(one.written(), many.written());
  // One block for each program, the five failed ones included. Checked before the loop, which
  // steps through sources in parallel and must not run past its end.
  ASSERT_EQ(second.messageBlocks.size(), 60u);
  auto source = many.sources.begin();
  for (const std::string& block : second.messageBlocks) {
    EXPECT_TRUE(block.starts_with(source->first + ":")) << block;
    ++source;
  }
  // Progress counts 1, 2, 3 up to 60 without gaps or repeats, although eight jobs finish in no
  // fixed order.
  std::vector<std::size_t> inOrder;
  for (std::size_t i = 1; i <= 60; ++i) inOrder.push_back(i);
  EXPECT_EQ(second.positions, inOrder);

  // Each file is the engine's own for that program alone.
  const std::map<std::string, std::string> written = many.written();
  // 60 programs less the 5 failed: a failed one leaves no target.
  EXPECT_EQ(written.size(), 55u);
  const std::string& text = many.sources.at("P101.txt");
  EXPECT_EQ(written.at("out/p101.89p"),
            convertInMemory(text, "P101", "p101", TargetKind::kTi89Program, "p101").target);
}

// B.txt fails in the middle; the group file is still written, with A and C in their order.
TEST(Collection, GroupFileHoldsTheProgramsThatConvertedInTheirOrder) {
  MemoryFiles files;
  files.sources = {{"A.txt", textFile({"Disp 1"})},
                   {"B.txt", textFile({"Output(1)"})},
                   {"C.txt", textFile({"For(I,1,2)", "End"})}};
  Recorder report;
  const CollectionResult result =
      runCollection(planFor(files, TargetPlace::kGroupFile, 4), files, report);
  EXPECT_EQ(result.converted, 2u);
  EXPECT_EQ(result.failed, 1u);
  std::vector<Ti89Program> expected;
  for (const char* name : {"A", "C"}) {
    // Adding 32 turns an ASCII capital into its small letter, 'A' (65) into 'a' (97), the form the
    // names have in the group file.
    ConvertOutcome c = convertInMemory(files.sources.at(std::string(name) + ".txt"), name, name,
                                       TargetKind::kTi89Program, std::string(1, name[0] + 32));
    ASSERT_TRUE(c.converted);
    expected.push_back(Ti89Program{std::string(1, name[0] + 32), c.programLines});
  }
  // Comparing the whole map also shows that no separate file was written for a program.
  EXPECT_EQ(files.written(),
            (std::map<std::string, std::string>{{"ALL.89g", ti89GroupFile(expected)}}));
}

// The warnings are the same whether they are worked out beside the passes or after them.
TEST(Engine, WarningsWithoutAThreadOfTheirOwn) {
  // The large program of 800 lines, 200 of them with Repeat, so there are many warnings to
  // compare.
  const std::string text = programs(3).at("P100.txt");
  ConvertOptions alone;
  alone.warningsOnOwnThread = false;
  const ConvertOutcome beside = convertInMemory(text, "P", "Q", TargetKind::kText);
  const ConvertOutcome after =
      convertInMemory(text, "P", "Q", TargetKind::kText, "", nullptr, alone);
  ASSERT_TRUE(beside.converted);
  EXPECT_EQ(after.target, beside.target);
  ASSERT_EQ(after.diagnostics.size(), beside.diagnostics.size());
  // Without this the loop below could pass by comparing nothing; the equal sizes checked above
  // keep its index within both lists.
  ASSERT_FALSE(after.diagnostics.empty());
  for (std::size_t i = 0; i < after.diagnostics.size(); ++i) {
    EXPECT_EQ(after.diagnostics[i].line, beside.diagnostics[i].line);
    EXPECT_EQ(after.diagnostics[i].text, beside.diagnostics[i].text);
  }
}

// The fields are programs, converted, failed and remarks; the last does not show in the line. The
// numbers cover no comma (13), one (1,000) and two (1,234,567).
TEST(SummaryLine, CountsWithCommas) {
  EXPECT_EQ(summaryLine(CollectionResult{2000, 1987, 13, true}),
            "2,000 programs: 1,987 converted, 13 failed\n");
  EXPECT_EQ(summaryLine(CollectionResult{1234567, 1000, 1233567, true}),
            "1,234,567 programs: 1,000 converted, 1,233,567 failed\n");
}

}  // namespace
}  // namespace quorlen
