// buildMenu on arbitrary statements that hold "Menu(": a dialog of the right shape, or a
// run-time error, never a crash or a hang.
#include <cstdint>
#include <string>

#include "base/errors.h"
#include "fuzz_check.h"
#include "passes/menu_converter.h"

using namespace quorlen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the menu number and where "Menu(" goes; the statement ends with ")"
  // as the first pass hands it over.
  long menuNumber = 1 + data[0] % 40;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string statement = (data[0] & 0x80) ? rest + "Menu(" : "Menu(" + rest;
  if (statement.back() != ')') statement += ')';
  try {
    std::vector<std::string> lines = buildMenu(statement, menuNumber);
    FUZZ_CHECK(lines.size() >= 6 && lines.size() % 2 == 0);
    FUZZ_CHECK(lines[0] == "Dialog");
    FUZZ_CHECK(lines[1].rfind("Title \"", 0) == 0);
    FUZZ_CHECK(lines[2] == "Text \"\"");
    FUZZ_CHECK(lines[3].rfind("DropDown \"Please Select:\",{", 0) == 0);
    std::string variable = menuVariable(menuNumber);
    FUZZ_CHECK(lines[3].size() >= variable.size() &&
               lines[3].compare(lines[3].size() - variable.size(), variable.size(), variable) == 0);
    FUZZ_CHECK(lines[4] == "Text \"\"");
    FUZZ_CHECK(lines[5] == "EndDlog");
    for (size_t i = 6; i < lines.size(); i += 2) {
      long k = static_cast<long>((i - 6) / 2 + 1);
      FUZZ_CHECK(lines[i] == "If " + variable + "= " + std::to_string(k) + " ");
      FUZZ_CHECK(lines[i + 1].rfind("Goto ", 0) == 0);
    }
  } catch (const RunTimeError& e) {
    FUZZ_CHECK(e.number() == kIllegalFunctionCall || e.number() == kOverflow);
  }
  return 0;
}
