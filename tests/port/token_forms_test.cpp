// The rules and the token table's TI-89 forms agree: a rule writes only tokens that the table
// leaves to a rule, and no two rules write one.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "port/rule.h"
#include "port/rules.h"
#include "port/tokens.h"

namespace quorlen::port {
namespace {

TEST(TokenForms, EveryTokenARuleWritesIsLeftToARuleByTheTable) {
  std::map<TokenCode, std::string_view> writer;
  for (const Rule* r : rules()) {
    for (TokenCode t : r->tokens) {
      SCOPED_TRACE(std::string(r->name) + ": " + std::string(tokenText(t)));
      const Ti83Token* row = tokenRow(t);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->form, Ti89Form::kRule);
      const auto [at, added] = writer.emplace(t, r->name);
      EXPECT_TRUE(added) << "also written by " << at->second;
    }
  }
}

}  // namespace
}  // namespace quorlen::port
