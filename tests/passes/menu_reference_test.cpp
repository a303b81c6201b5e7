// The menu converter against a plain character-by-character reading of the same statement, on
// many small statements made of the characters that matter: the fast scans must give the same
// lines, and fail with the same error number, in every case.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/strings.h"
#include "passes/menu_converter.h"

namespace quorlen {
namespace {

struct Outcome {
  std::vector<std::string> lines;
  int error = 0;
  bool operator==(const Outcome&) const = default;
};

// Reads the statement one character at a time, as the converter describes its work.
std::vector<std::string> readMenuSlowly(const std::string& s, long menuNumber) {
  const long length = strLen(s);
  long p = 0;
  std::string ch;
  auto scan = [&](const std::string& x) {
    ch = "";
    while (ch != x) {
      ch = midStr(s, p, 1);
      p = p + 1;
    }
  };
  std::string title;
  const bool titleQuoted = leftStr(s, 6) == "Menu(\"";
  if (titleQuoted) {
    p = 7;
    scan("\"");
    title = midStr(s, 7, p - 8);
  } else {
    p = 6;
    scan(",");
    title = midStr(s, 6, p - 7);
    p = p - 1;
  }
  struct Option {
    std::string text;  // as the dialog shows it: in quotes when it stood in quotes
    std::string label;
  };
  std::vector<Option> options;
  while (p != length) {
    std::string text;
    long start = 0;
    if (midStr(s, p + 1, 1) == "\"") {
      p = p + 2;
      start = p;
      scan("\"");
      text = "\"" + midStr(s, start, p - start - 1) + "\"";
      p = p + 1;
    } else {
      p = p + 1;
      start = p;
      scan(",");
      text = midStr(s, start, p - start - 1);
    }
    start = p;
    ch = "";
    while (!(ch == "," || p == length + 1)) {
      ch = midStr(s, p, 1);
      p = p + 1;
    }
    std::string label = midStr(s, start, p - start - 1);
    options.push_back({text, label});
    if (p == length) break;
    p = p - 1;
  }
  std::string variable = menuNumber == 1 ? "MS" : "MS" + std::to_string(menuNumber - 1);
  std::string dropDown = "DropDown \"Please Select:\",{";
  for (std::size_t k = 0; k < options.size(); ++k) {
    dropDown += (k > 0 ? "," : "") + options[k].text;
  }
  if (titleQuoted) title = "\"" + title + "\"";
  std::vector<std::string> lines = {
      "Dialog", "Title " + title, "Text \"\"", dropDown + "}," + variable, "Text \"\"", "EndDlog"};
  for (std::size_t k = 0; k < options.size(); ++k) {
    lines.push_back("If " + variable + "=" + formatNumber(static_cast<double>(k + 1)));
    lines.push_back("Goto " + options[k].label);
  }
  return lines;
}

template <typename F>
Outcome outcomeOf(F f) {
  Outcome o;
  try {
    o.lines = f();
  } catch (const RunTimeError& e) {
    o.error = e.number();
  }
  return o;
}

TEST(MenuReferenceTest, FastScansAgreeWithACharacterByCharacterReading) {
  std::mt19937 random(20261223);
  const std::string alphabet = "\",,AB)";
  int failures = 0;
  int errors = 0;
  for (int i = 0; i < 4000 && failures < 5; ++i) {
    std::string body;
    const int size = static_cast<int>(random() % 12);
    for (int k = 0; k < size; ++k) body += alphabet[random() % alphabet.size()];
    std::string statement = (random() % 8 == 0 ? "X=Menu(" : "Menu(") + body;
    // The first pass hands menus over with a final ")".
    if (statement.back() != ')') statement += ')';
    const long menuNumber = 1 + static_cast<long>(random() % 3);
    Outcome fast = outcomeOf([&] { return buildMenu(statement, menuNumber); });
    Outcome slow = outcomeOf([&] { return readMenuSlowly(statement, menuNumber); });
    if (slow.error != 0) ++errors;
    if (!(fast == slow)) {
      ++failures;
      ADD_FAILURE() << statement << ": error " << fast.error << " against " << slow.error;
    }
  }
  // The sample reaches the error paths as well as the good ones.
  EXPECT_GT(errors, 100);
  EXPECT_LT(errors, 3900);
}

}  // namespace
}  // namespace quorlen
