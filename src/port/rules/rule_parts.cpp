/*
 * Prints a statement's arguments from a given position on as one comma-separated text, and tests a
 * name's characters and length.
 */
#include "port/rules/rule_parts.h"

namespace quorlen::port {

std::string joinArguments(Context& c, std::size_t from) {
  std::string out;
  for (std::size_t k = from; k < c.st.args.size(); ++k) {
    if (k > from) out += ',';
    c.printTo(value(c, c.st.args[k]), out);
  }
  return out;
}

bool isPlainName(std::string_view name, std::size_t most) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < name.size(); ++count) {
    const char ch = name[i];
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
      ++i;
    } else if (name.compare(i, 2, "\xCE\xB8") == 0) {
      // θ takes two bytes but counts once: AθB is four bytes, three characters.
      i += 2;
    } else {
      return false;
    }
  }
  return count >= 1 && count <= most;
}

}  // namespace quorlen::port
