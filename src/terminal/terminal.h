// src/terminal: the interactive front end on a real terminal. It holds the PC key tables,
// the escape sequences and the key reader over an input source, drawing through a cell sink
// (the shadow screen and the size notice), the last screen left after the end, the terminfo
// checks, and the thin curses glue below that puts them together, over curses.
//
// The Terminal draws the screen model with ncursesw and turns the terminal's keys into PC
// keys. A thin view over the model; it keeps no program state.
#pragma once

#include <memory>

#include "base/console.h"
#include "base/keys.h"

namespace quorlen {

class Terminal : public Display, public KeySource {
 public:
  // Takes over the terminal on stdin/stdout and installs the handlers for the stop signals,
  // which end the program through a stop request.
  Terminal();
  // Restores the terminal (cursor, colours, echo, line mode). The last screen stays visible
  // without its trailing rows of blanks, and the shell's prompt follows its last row that holds
  // text.
  ~Terminal() override;
  void restore();

  void changed(const Screen& screen) override;
  void flush(const Screen& screen) override;
  bool fetch(std::deque<std::string>& queue, KeyWait wait) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorlen
