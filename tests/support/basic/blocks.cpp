#include "support/basic/blocks.h"

#include "support/basic/drawing.h"

namespace quorlen::basic {

void enterFor(Machine& m, const Statement& st, int kind) {
  if (st.args.size() < 3 || st.args.size() > 4 || st.args[0].kind != Expr::Kind::kName) {
    fail(ErrorKind::kSyntax, "For needs a variable, a start and an end");
  }
  const double first = numberOf(m.eval(st.args[1]));
  const double last = numberOf(m.eval(st.args[2]));
  const double step = st.args.size() > 3 ? numberOf(m.eval(st.args[3])) : 1;
  if (step == 0) fail(ErrorKind::kDomain, "For with step 0");
  m.storeTo(st.args[0], Value::num(first));
  if (step > 0 ? first <= last : first >= last) {
    m.blocks().push_back(Block{kind, m.pc()});
  } else {
    m.jump(m.findEnd(m.pc() + 1, false));
  }
}

void nextFor(Machine& m, const Block& b) {
  const Statement& opener = m.statementAt(b.start);
  const Expr& var = opener.args[0];
  const double step = opener.args.size() > 3 ? numberOf(m.eval(opener.args[3])) : 1;
  const double v = numberOf(m.eval(var)) + step;
  m.storeTo(var, Value::num(v));
  const double last = numberOf(m.eval(opener.args[2]));
  if (step > 0 ? v <= last : v >= last) {
    m.jump(b.start + 1);
  } else {
    m.blocks().pop_back();
  }
}

void enterIfBlock(Machine& m, bool yes, std::size_t opener, std::size_t body, int kind,
                  std::string_view elseWord) {
  if (yes) {
    m.blocks().push_back(Block{kind, opener});
    m.jump(body);
    return;
  }
  const std::size_t after = m.findEnd(body, true);
  // findEnd gives the statement after the one it stopped at. If that one is the Else, its branch
  // is about to run and needs an open block for its end to close.
  if (after - 1 < m.statementCount() && m.statementAt(after - 1).word == elseWord) {
    m.blocks().push_back(Block{kind, opener});
  }
  m.jump(after);
}

}  // namespace quorlen::basic
