// buildMenu on arbitrary statements that hold "Menu(": a dialog of the right shape, or a
// run-time error, never a crash or a hang. Statements put together from a title and options
// in the usual form, quoted or not, convert to exactly their dialog and jumps.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "fuzz_check.h"
#include "passes/menu_converter.h"

using namespace quorlen;

namespace {

// A text without the bytes that end it in the statement.
std::string field(std::string_view raw, std::string_view stops) {
  std::string out;
  for (char c : raw) {
    if (stops.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

// A title or option text as the statement holds it and the dialog shows it: quoted, or, when
// its field begins with byte 1, an expression such as Str8 (no comma or quote, no quotes added).
std::string menuText(std::string_view raw, bool mayBeExpression) {
  if (mayBeExpression && raw.starts_with('\x01')) return field(raw.substr(1), ",\"");
  return "\"" + field(raw, "\"") + "\"";
}

// Menu(title,text,label,...) from fields separated by byte 0: title, then text and label pairs.
// Labels hold no comma. An unquoted title needs an option behind it to end at a comma.
void wellFormed(std::string_view rest, long menuNumber) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t zero = rest.find('\0', start);
    parts.emplace_back(rest.substr(start, zero == std::string_view::npos ? zero : zero - start));
    if (zero == std::string_view::npos) break;
    start = zero + 1;
  }
  const std::string title = menuText(parts[0], parts.size() >= 3);
  std::string statement = "Menu(" + title;
  std::vector<std::string> texts, labels;
  for (size_t i = 1; i + 1 < parts.size(); i += 2) {
    texts.push_back(menuText(parts[i], true));
    labels.push_back(field(parts[i + 1], ","));
    statement += "," + texts.back() + "," + labels.back();
  }
  statement += ")";

  const std::string variable = menuVariable(menuNumber);
  std::vector<std::string> expected = {"Dialog", "Title " + title, "Text \"\""};
  std::string dropDown = "DropDown \"Please Select:\",{";
  for (size_t k = 0; k < texts.size(); ++k) dropDown += (k ? "," : "") + texts[k];
  expected.push_back(dropDown + "}," + variable);
  expected.emplace_back("Text \"\"");
  expected.emplace_back("EndDlog");
  for (size_t k = 0; k < texts.size(); ++k) {
    expected.push_back("If " + variable + "= " + std::to_string(k + 1) + " ");
    expected.push_back("Goto " + labels[k]);
  }
  FUZZ_CHECK(buildMenu(statement, menuNumber) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the menu number, the form and where "Menu(" goes; the statement ends
  // with ")" as the first pass hands it over.
  const long menuNumber = 1 + data[0] % 40;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 0x40) {
    wellFormed(rest, menuNumber);
    return 0;
  }
  std::string statement = (data[0] & 0x80) ? rest + "Menu(" : "Menu(" + rest;
  if (statement.back() != ')') statement += ')';
  try {
    std::vector<std::string> lines = buildMenu(statement, menuNumber);
    FUZZ_CHECK(lines.size() >= 6 && lines.size() % 2 == 0);
    FUZZ_CHECK(lines[0] == "Dialog");
    // A quoted title stays in quotes; any other is the text from position 6 to the first comma,
    // written as it is.
    if (statement.starts_with("Menu(\"")) {
      FUZZ_CHECK(lines[1].starts_with("Title \"") && lines[1].ends_with("\""));
    } else {
      FUZZ_CHECK(lines[1] == "Title " + statement.substr(5, statement.find(',', 5) - 5));
    }
    FUZZ_CHECK(lines[2] == "Text \"\"");
    FUZZ_CHECK(lines[3].starts_with("DropDown \"Please Select:\",{"));
    const std::string variable = menuVariable(menuNumber);
    FUZZ_CHECK(lines[3].ends_with("}," + variable));
    FUZZ_CHECK(lines[4] == "Text \"\"");
    FUZZ_CHECK(lines[5] == "EndDlog");
    for (size_t i = 6; i < lines.size(); i += 2) {
      const size_t k = (i - 6) / 2 + 1;
      FUZZ_CHECK(lines[i] == "If " + variable + "= " + std::to_string(k) + " ");
      FUZZ_CHECK(lines[i + 1].starts_with("Goto "));
    }
  } catch (const RunTimeError& e) {
    // A scan that runs away overflows its position; a label read that starts past the end asks
    // for a negative length.
    FUZZ_CHECK(e.number() == kIllegalFunctionCall || e.number() == kOverflow);
  }
  return 0;
}
