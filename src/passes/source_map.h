// Follows the lines of one conversion back to the lines of its source: source lines to
// statements (the splitter), statements to work-file lines (the first pass), and the blocks the
// second pass found unbalanced.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorlen {

class SourceMap {
 public:
  // Lines are counted from 1.
  // The splitter has written the statements of one more source line; `statements` is the
  // number of statement-file lines written so far.
  void sourceLineSplit(long statements);
  // The work-file lines written after the first `workLines` come from statement-file line
  // `statement`.
  void statementBegins(long statement, long workLines);
  // The second pass met an End with no open block on work-file line `workLine`.
  void extraEnd(long workLine);
  // The second pass ended with this block open (called outermost first).
  void blockLeftOpen(std::string_view kind, long workLine);

  // The source lines split so far.
  long sourceLinesSplit() const { return static_cast<long>(statementEnds_.size()); }
  bool firstPassBegun() const { return !starts_.empty(); }
  // Called once, when the splitter is done and the first pass takes its first statement. From
  // then on the statements' source lines no longer change.
  void whenSplit(std::function<void()> f) { whenSplit_ = std::move(f); }
  // The source line that statement-file line `statement` stands on; 0 when there is none.
  long ofStatement(long statement) const;
  // The statement-file line that work-file line `workLine` comes from; 0 for the framing lines
  // in front of the first statement.
  long statementOfWorkLine(long workLine) const;
  // The source line of a work-file (and so of a target-file) line; 0 when there is none.
  long ofWorkLine(long workLine) const { return ofStatement(statementOfWorkLine(workLine)); }

  // Work-file lines of the unbalanced blocks: the End that closes nothing, or the blocks left
  // open with their kinds, outermost first.
  long extraEndLine() const { return extraEnd_; }
  const std::vector<std::pair<std::string, long>>& openBlocks() const { return openBlocks_; }

 private:
  std::vector<long> statementEnds_;  // per source line: the statements written up to its end
  struct Start {
    long workLines;  // work-file lines written before the statement's first line
    long statement;
  };
  std::vector<Start> starts_;
  std::function<void()> whenSplit_;
  long extraEnd_ = 0;
  std::vector<std::pair<std::string, long>> openBlocks_;
};

}  // namespace quorlen
