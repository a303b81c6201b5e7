// What the benchmarks share: the tests' temporary folder, and the generated program they convert.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "calc/text_symbols.h"
#include "support/temp_folder.h"

namespace quorlen::bench {

// Builds a synthetic source program on disk for the benchmarks to convert. A loop picks one of
// eight statement patterns at a time and passes its lines to a small writer, which appends CR LF
// and adds the count given by the caller to a running total. That total decides when to stop and
// when a menu is due.
constexpr char kStore = kStoreArrowByte;
constexpr char kNotEqual = kNotEqualByte;

using testing::TempFolder;

// Writes a program of at least `statements` statements in balanced blocks, streaming, and
// returns the number written.
inline long generateProgram(const std::filesystem::path& file, long statements) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot create " + file.string());
  // The fixed seed gives the same bytes for the same request, so runs can be compared.
  std::minstd_rand pick(1);
  long written = 0;
  long menus = 0;
  std::string line;
  auto emit = [&](const std::string& text, long count) {
    line = text;
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
    written += count;
  };
  // Tested only between patterns, so a block is never cut open and the total may overshoot: a
  // request for 1 returns 4 if the If block comes first.
  while (written < statements) {
    if (written >= (menus + 1) * 500) {  // a menu now and then
      ++menus;
      emit("Menu(\"PICK\",\"ONE\",A,\"TWO\",B)", 1);
      emit("Lbl A:Lbl B", 2);
      continue;
    }
    switch (pick() % 8) {
      case 0:
        emit("Disp \"HELLO\",A", 1);
        break;
      case 1:
        emit("For(I,1,10):Output(2,10,I):End", 3);
        break;
      case 2:
        emit("If A=1:Then", 2);
        emit(std::string("A+1") + kStore + "A", 1);
        emit("End", 1);
        break;
      case 3:
        emit(std::string("5") + kStore + "B:ClrHome", 2);
        break;
      case 4:
        emit(std::string("If B") + kNotEqual + "2", 1);
        emit("Disp B", 1);
        break;
      case 5:
        emit("While X<5", 1);
        emit(std::string("X+1") + kStore + "X:End", 2);
        break;
      case 6:
        emit("Output(1,1,\"SCORE: \")", 1);
        break;
      default:
        emit(std::string("{1,2,3}") + kStore + "L1", 1);
        break;
    }
  }
  if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + file.string());
  return written;
}

}  // namespace quorlen::bench
