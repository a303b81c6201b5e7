// The calculators a translated program is written for: the TI-89, the TI-92 Plus and the
// Voyage 200 run the same BASIC and read the same program text, but differ in their files,
// their screens and a few key codes. Every fact that depends on the model is in this one table.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace quorlen {

enum class Model { kTi89, kTi92Plus, kVoyage200 };

// The four arrow keys' getKey() codes.
struct ArrowKeys {
  long left = 0, up = 0, right = 0, down = 0;
};

struct ModelFacts {
  Model model;
  std::string_view option;  // as --model takes it: "89", "92p", "v200"
  std::string_view title;   // "TI-89", for messages
  // The signature at the start of its files: eight bytes.
  std::string_view signature;
  std::string_view programExtension;  // ".89p": one program
  std::string_view groupExtension;    // ".89g": several programs
  // The whole display, in pixels.
  long screenWidth = 0, screenHeight = 0;
  // The graph screen: pixels 0 … graphWidth−1 across, 0 … graphHeight−1 down (PxlOn, PxlText).
  long graphWidth = 0, graphHeight = 0;
  // The program I/O screen's width in pixels (Output), and the width of a character of its font.
  long ioWidth = 0;
  long ioCharWidth = 6, ioCharHeight = 8;
  ArrowKeys arrows;

  // The window in which one unit is one pixel, the origin at the top left: 0 … xmax across,
  // ymin … 0 down.
  long pixelXmax() const { return graphWidth - 1; }
  long pixelYmin() const { return -(graphHeight - 1); }
  // Characters across the I/O screen.
  long ioColumns() const { return ioWidth / ioCharWidth; }
  // The columns left free on each side of the TI-83 Plus's 16 columns of text, centred on the
  // I/O screen: Disp's pad and Output's offset.
  long homePad() const { return (ioColumns() - kTi83HomeColumns) / 2; }
  static constexpr long kTi83HomeColumns = 16;
};

// Every model, the TI-89 (the default) first.
std::span<const ModelFacts> allModels();

const ModelFacts& modelFacts(Model model);

// The model that --model names ("89", "92p", "v200", in any case), or nothing.
std::optional<Model> modelNamed(std::string_view option);

// The model whose program or group file has this extension (".9xp", in any case), or nothing.
std::optional<Model> modelOfExtension(std::string_view extension);

// The extension is that of a group file of its model (".89g", ".9xg", ".v2g").
bool isGroupExtension(std::string_view extension);

}  // namespace quorlen
