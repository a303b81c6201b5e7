// The three standard files, held open from the program's start: a closed one is opened on
// /dev/null before any descriptor of the program's own is made, so that no file, pipe or signal
// descriptor it opens later becomes "standard input" or the place its messages go.
#pragma once

namespace quorlen {

// Which standard files the program was started with closed (each now /dev/null).
struct StandardFiles {
  bool inputClosed = false;
  bool outputClosed = false;
  bool errorClosed = false;
};

// Opens each closed standard file on /dev/null, for reading (0) or writing (1, 2). Throws
// std::system_error when /dev/null cannot be opened.
StandardFiles holdStandardFilesOpen();

}  // namespace quorlen
