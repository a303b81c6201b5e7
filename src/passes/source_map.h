// Where the lines of one conversion come from: source lines to statements (the splitter),
// statements to work-file lines (the first pass), and so every work-file and target-file line
// back to the line of the source it stands for. Lines are counted from 1.
#pragma once

#include <vector>

namespace quorlen {

class SourceMap {
 public:
  // The splitter has written the statements of one more source line; `statements` is the
  // number of statement-file lines written so far.
  void sourceLineSplit(long statements);
  // The work-file lines written after the first `workLines` come from statement-file line
  // `statement`.
  void statementBegins(long statement, long workLines);

  // The source lines split so far.
  long sourceLinesSplit() const { return static_cast<long>(statementEnds_.size()); }
  // The source line that statement-file line `statement` stands on; 0 when there is none.
  long ofStatement(long statement) const;
  // The statement-file line that work-file line `workLine` comes from; 0 for the framing lines
  // in front of the first statement.
  long statementOfWorkLine(long workLine) const;
  // The source line of a work-file (and so of a target-file) line; 0 when there is none.
  long ofWorkLine(long workLine) const { return ofStatement(statementOfWorkLine(workLine)); }

 private:
  std::vector<long> statementEnds_;  // per source line: the statements written up to its end
  struct Start {
    long workLines;  // work-file lines written before the statement's first line
    long statement;
  };
  std::vector<Start> starts_;
};

}  // namespace quorlen
