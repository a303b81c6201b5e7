#include "calc/free_name.h"

#include <stdexcept>

#include "calc/ti89_program.h"

namespace quorlen {

namespace {

constexpr std::size_t kLongest = 8;
constexpr long kMostNumbers = 10'000'000;

// The name's letters, digits and _ in small letters, a letter first; "prog" for a name with none.
std::string base(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') out += c;
  }
  if (out.empty()) return "prog";
  if (out[0] < 'a' || out[0] > 'z') out.insert(0, 1, 'p');
  return out;
}

}  // namespace

std::string freeTi89Name(std::string_view name, const std::function<bool(std::string_view)>& taken,
                         FreeNameSearch* search) {
  const std::string stem = base(name);
  auto usable = [&](const std::string& candidate) {
    return isValidTi89Name(candidate) && !isReservedTi89Name(candidate) &&
           !(taken && taken(candidate));
  };
  const std::string cut = stem.substr(0, kLongest);
  if (usable(cut)) return cut;
  // "83", then 1, 2, 3 …: a number of up to seven digits leaves a letter of the stem, and there
  // are far more of them than a collection has programs.
  // The numbered names use at most the stem's first 7 characters.
  long* from = search != nullptr ? &search->next[stem.substr(0, kLongest - 1)] : nullptr;
  for (long n = from != nullptr ? *from : 0; n < kMostNumbers; ++n) {
    const std::string suffix = n == 0 ? "83" : std::to_string(n);
    const std::string candidate = stem.substr(0, kLongest - suffix.size()) + suffix;
    if (usable(candidate)) {
      if (from != nullptr) *from = n + 1;
      return candidate;
    }
  }
  throw std::length_error("no free TI-89 name is left for " + std::string(name));
}

}  // namespace quorlen
