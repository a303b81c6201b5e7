// The table of the models' facts and the names that choose a model.
#include "calc/models.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorlen {
namespace {

// What the rules derive from the table: the pixel-exact window and the I/O screen's characters.
TEST(ModelFacts, PixelWindowAndCharactersAcrossOfEachModel) {
  struct Case {
    Model model;
    // The last pixel column and the lowest row when the top left pixel is (0, 0) and y falls going
    // down: the TI-89's 159 × 77 pixels give 158 and -76.
    long xmax, ymin, columns;
  };
  const std::vector<Case> cases = {{Model::kTi89, 158, -76, 26},
                                   {Model::kTi92Plus, 238, -102, 40},
                                   {Model::kVoyage200, 238, -102, 40}};
  for (const Case& c : cases) {
    const ModelFacts& facts = modelFacts(c.model);
    SCOPED_TRACE(std::string(facts.title));
    // Catches a lookup that hands back another model's row, which the two models with equal
    // numbers would otherwise hide.
    EXPECT_EQ(facts.model, c.model);
    EXPECT_EQ(facts.pixelXmax(), c.xmax);
    EXPECT_EQ(facts.pixelYmin(), c.ymin);
    EXPECT_EQ(facts.ioColumns(), c.columns);
    EXPECT_EQ(facts.signature.size(), 8u);
  }
  // Pins the order of the table: a model added ahead of the TI-89 fails here.
  EXPECT_EQ(allModels().front().model, Model::kTi89);
}

TEST(ModelFacts, OptionsAndExtensionsInAnyCaseChooseTheModel) {
  struct Case {
    std::string text;
    // Empty where the text names no model in that role.
    std::optional<Model> byOption, byExtension;
    bool group;
  };
  // Names must match whole apart from case: "92" without its P and ".89" without a final letter
  // choose nothing.
  const std::vector<Case> cases = {
      {"89", Model::kTi89, std::nullopt, false},
      {"92P", Model::kTi92Plus, std::nullopt, false},
      {"V200", Model::kVoyage200, std::nullopt, false},
      {"92", std::nullopt, std::nullopt, false},
      {"", std::nullopt, std::nullopt, false},
      {".89p", std::nullopt, Model::kTi89, false},
      {".89G", std::nullopt, Model::kTi89, true},
      {".9XP", std::nullopt, Model::kTi92Plus, false},
      {".9xg", std::nullopt, Model::kTi92Plus, true},
      {".v2p", std::nullopt, Model::kVoyage200, false},
      {".V2G", std::nullopt, Model::kVoyage200, true},
      {".8xp", std::nullopt, std::nullopt, false},
      {".txt", std::nullopt, std::nullopt, false},
      {".89", std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Every text goes through all three functions, so an option name must also fail as an
    // extension, and the reverse.
    EXPECT_EQ(modelNamed(c.text), c.byOption);
    EXPECT_EQ(modelOfExtension(c.text), c.byExtension);
    EXPECT_EQ(isGroupExtension(c.text), c.group);
  }
}

}  // namespace
}  // namespace quorlen
