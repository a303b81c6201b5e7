// Target files as the program must write them: the framing lines, and the worked DEMO example.
#pragma once

#include <string>
#include <vector>

namespace quorlen::testing {

// Joins lines, each with CR LF, as every file of the system is written.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::vector<std::string> header(const std::string& inputName,
                                       const std::string& outputName) {
  return {"\\START92\\",
          "\\COMMENT=89 code by Orvane",
          "\\NAME=" + inputName,
          "\\FILE=" + outputName + ".89P",
          "()",
          "Prgm",
          "Disp \"     \"&\"89 Code By Orvane\""};
}

inline const std::vector<std::string> kFooter = {"EndPrgm", "", "\\STOP92\\"};

inline std::vector<std::string> operator+(std::vector<std::string> a,
                                          const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The converted examples/DEMO.txt with output name DEMO89.
inline const std::vector<std::string> kDemo89 =
    header("DEMO", "DEMO89") +
    std::vector<std::string>{"ClrIO",
                             "Disp \"     \"&\"HELLO\"",
                             "For I,1,5",
                             "Output 1+19,9+1,I",
                             "EndFor",
                             "If A=1 Then",
                             "Disp \"     \"&\"ONE\"",
                             "EndIf",
                             "Dialog",
                             "Title \"GAME\"",
                             "Text \"\"",
                             "DropDown \"Please Select:\",{\"PLAY\",\"QUIT\"},MS",
                             "Text \"\"",
                             "EndDlog",
                             "If MS= 1 ",
                             "Goto A",
                             "If MS= 2 ",
                             "Goto B",
                             "Lbl A",
                             "Lbl B"} +
    kFooter;

}  // namespace quorlen::testing
