#include "screens/name_entry.h"

#include <string>
#include <string_view>

#include "base/file_names.h"
#include "base/strings.h"

namespace quorlen {

namespace {

constexpr std::string_view kBoxRow = "***************************";
constexpr long kBoxColumn = 10;
constexpr long kFieldRow = 8;
constexpr long kFieldColumn = 23;
constexpr long kMaxNameLength = 8;

// Rows 7 to 13 of both screens: the two boxes. Only the texts of rows 8 and 12 differ.
void drawBoxes(Console& console, std::string_view upperText) {
  console.moveCursor(7, kBoxColumn);
  console.printLine(kBoxRow);
  console.moveCursor(8, kBoxColumn);
  console.printLine(upperText);
  console.moveCursor(9, kBoxColumn);
  console.printLine(kBoxRow);
  console.moveCursor(11, kBoxColumn);
  console.printLine(kBoxRow);
}

void drawLowerBox(Console& console) {
  console.moveCursor(13, kBoxColumn);
  console.printLine(kBoxRow);
}

constexpr long kReasonRow = 15;
constexpr std::string_view kWorkFilesReason =
    "OUTSPUT and OUTSPUT2 are work files. Type another name.";
constexpr std::string_view kOutputFileReason =
    "That is the output file. Type another name, or exit.";

// Shows why a name was not taken. The row is blanked first, so that a shorter reason leaves
// nothing of a longer one behind it.
void showReason(Console& console, std::string_view reason) {
  console.moveCursor(kReasonRow, kBoxColumn);
  console.setColor(12);
  console.printText(std::string(kWorkFilesReason.size(), ' '));
  console.moveCursor(kReasonRow, kBoxColumn);
  console.printLine(reason);
}

// The work files belong to the converter: neither screen takes their names, nor a file that is
// one of them under another name (a hard link, or a symbolic link either way).
std::string workFileRefusal(Channels& channels, const std::string& name) {
  bool workFile = !workFileName(name + ".txt").empty();
  const std::string file = concat(concat("c:\\", name), ".txt");
  for (const std::string& work : {kWorkFile, kStatementFile}) {
    workFile = workFile || channels.sameFile(file, work);
  }
  return workFile ? std::string(kWorkFilesReason) : std::string();
}

bool isNameCharacter(std::string_view key) {
  const long u = charCode(upperStr(key));
  return (u > 47 && u < 58) || (u > 64 && u < 91);
}

}  // namespace

std::string readName(Console& console, const NameRefusal& refusal) {
  std::string name;
  for (;;) {
    const std::string key = console.pollKey();
    if (strEqual(key, charStr(8))) {
      if (strLen(name) > 0) {
        // The field only ever grows while typing; blank it before it shrinks.
        console.moveCursor(kFieldRow, kFieldColumn);
        console.printLine("             ");
        name = leftStr(name, strLen(name) - 1);
      }
    } else if (strEqual(key, " ")) {
      // A space is never part of a name.
    } else if (strEqual(key, charStr(13))) {
      if (strLen(name) > 0) {
        const std::string reason = refusal ? refusal(name) : std::string();
        if (reason.empty()) return name;
        showReason(console, reason);
      }
    } else if (strLen(name) < kMaxNameLength && strLen(key) > 0 && isNameCharacter(key)) {
      // Extended keys start with byte 0, which is neither a digit nor a letter.
      name = concat(name, key);
    }
    // Redrawn on every pass, so the field shows "*.txt" before the first key.
    console.moveCursor(kFieldRow, kFieldColumn);
    console.setColor(4);
    console.printLine(strLen(name) == 0 ? std::string("*.txt") : concat(upperStr(name), ".txt"));
  }
}

void askOutputName(RunState& state) {
  Console& console = state.console;
  console.clearScreen();
  console.setColor(10, 0);
  console.setColor(14);
  console.printLine("Quorlen By Orvane!");
  console.setColor(10);
  console.printLine("WHAT IS THE PROGRAM NAME TO BE OUTPUTTED TO?:(C:\\*.TXT) Enter= Continue");
  console.setColor(2);
  console.printText("File Name:  ");
  drawBoxes(console, "*Output File:             *");
  console.moveCursor(12, kBoxColumn);
  console.printLine("*Input File: C:\\?.TXT     *");
  drawLowerBox(console);

  state.outputName = readName(
      console, [&state](const std::string& name) { return workFileRefusal(state.channels, name); });

  // The target file exists from this moment on; an existing one keeps its program until the
  // second pass writes the new one.
  state.channels.prepareOutput(concat(concat("c:\\", state.outputName), ".txt"), 1);
}

void askInputName(RunState& state) {
  Console& console = state.console;
  console.clearScreen();
  console.setColor(10, 0);
  console.setColor(7);
  console.printLine("WHAT IS THE PROGRAM NAME TO BE CONVERTED?:(C:\\*.TXT) Enter= Continue");
  console.setColor(2);
  console.printText("File Name:  ");
  drawBoxes(console, "*Input File:              *");
  console.moveCursor(12, kBoxColumn);
  console.printLine(concat(concat("*OutPut File: ", state.outputName), ".txt"));
  console.moveCursor(12, 36);
  console.printLine("*");
  drawLowerBox(console);

  state.inputName = readName(console, [&state](const std::string& name) {
    if (name == "exit") return std::string();
    std::string reason = workFileRefusal(state.channels, name);
    if (reason.empty() &&
        state.channels.sameFile(concat(concat("C:\\", name), ".txt"), state.targetFile())) {
      reason = kOutputFileReason;
    }
    return reason;
  });
}

}  // namespace quorlen
