/*
 * Keeps one constant row of facts per calculator model and answers lookups by scanning the rows in
 * order. The rows have static storage, so the span and references handed out stay valid for the
 * whole run, and no call has to come before another. Text from the caller matches in any ASCII
 * case, which relies on the table's own options and extensions being in small letters.
 */
#include "calc/models.h"

#include <algorithm>

namespace quorlen {

namespace {

// The TI-92 Plus and the Voyage 200 share their signature, screen and keys; the link software
// tells their files apart by the extension.
constexpr ModelFacts kModels[] = {
    {.model = Model::kTi89,
     .option = "89",
     .title = "TI-89",
     .signature = "**TI89**",
     .programExtension = ".89p",
     .groupExtension = ".89g",
     .screenWidth = 160,
     .screenHeight = 100,
     .graphWidth = 159,
     .graphHeight = 77,
     .ioWidth = 160,
     .arrows = {.left = 338, .up = 337, .right = 344, .down = 340}},
    {.model = Model::kTi92Plus,
     .option = "92p",
     .title = "TI-92 Plus",
     .signature = "**TI92P*",
     .programExtension = ".9xp",
     .groupExtension = ".9xg",
     .screenWidth = 240,
     .screenHeight = 128,
     .graphWidth = 239,
     .graphHeight = 103,
     .ioWidth = 240,
     .arrows = {.left = 337, .up = 338, .right = 340, .down = 344}},
    {.model = Model::kVoyage200,
     .option = "v200",
     .title = "Voyage 200",
     .signature = "**TI92P*",
     .programExtension = ".v2p",
     .groupExtension = ".v2g",
     .screenWidth = 240,
     .screenHeight = 128,
     .graphWidth = 239,
     .graphHeight = 103,
     .ioWidth = 240,
     .arrows = {.left = 337, .up = 338, .right = 340, .down = 344}},
};

// `written` is `lower` in any case; `lower` is in small letters.
bool sameIgnoringCase(std::string_view written, std::string_view lower) {
  // With both ends given, std::equal also compares the lengths, so ".89" does not match ".89p" and
  // an empty string matches no row.
  return std::equal(written.begin(), written.end(), lower.begin(), lower.end(), [](char a, char b) {
    // Only `written` is folded: ".9XP" matches ".9xp", but a capital in the table could never
    // match.
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

}  // namespace

std::span<const ModelFacts> allModels() {
  return kModels;
}

const ModelFacts& modelFacts(Model model) {
  for (const ModelFacts& facts : kModels) {
    if (facts.model == model) return facts;
  }
  // Reached only for a value without a row; the reference is then to the first row, so reordering
  // the table changes this result.
  return kModels[0];
}

std::optional<Model> modelNamed(std::string_view option) {
  for (const ModelFacts& facts : kModels) {
    // The whole option must match: "92P" gives kTi92Plus, while "92" and the title "TI-89" give
    // nothing.
    if (sameIgnoringCase(option, facts.option)) return facts.model;
  }
  return std::nullopt;
}

std::optional<Model> modelOfExtension(std::string_view extension) {
  for (const ModelFacts& facts : kModels) {
    // The dot is part of the match, so "9xp" finds nothing. No extension stands in two rows, so
    // row order does not matter here.
    if (sameIgnoringCase(extension, facts.programExtension) ||
        sameIgnoringCase(extension, facts.groupExtension)) {
      return facts.model;
    }
  }
  return std::nullopt;
}

bool isGroupExtension(std::string_view extension) {
  // False for a program extension and for an unknown one alike; modelOfExtension tells those two
  // apart.
  return std::any_of(std::begin(kModels), std::end(kModels), [&](const ModelFacts& facts) {
    return sameIgnoringCase(extension, facts.groupExtension);
  });
}

}  // namespace quorlen
