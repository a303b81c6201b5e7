// The warnings of the exact conversion, on statement files of any bytes.
//
// Checked: read from memory and read line by line from a file that comes in small blocks, a
// statement file gets the same warnings (those of the file sorted by line); every warning names
// a line of a statement and quotes what was written, so it holds no control byte that the
// statements lack.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion_drive.h"
#include "convert/exact_warnings.h"
#include "convert/translated_conversion.h"
#include "fuzz_check.h"
#include "passes/source_map.h"
#include "port/translation.h"

using namespace quorlen;

namespace {

class Blocks : public ConversionFile {
 public:
  Blocks(std::string bytes, std::size_t block) : bytes_(std::move(bytes)), block_(block) {}
  int readAt(std::uint64_t offset, char* data, std::size_t size, std::size_t& got) override {
    got = 0;
    if (offset < bytes_.size()) {
      got = std::min<std::size_t>({size, bytes_.size() - offset, block_});
      std::memcpy(data, bytes_.data() + offset, got);
    }
    return 0;
  }
  int writeAt(std::uint64_t, const char*, std::size_t) override { return 0; }
  int cut() override { return 0; }
  std::size_t blockSize() const override { return block_; }

 private:
  std::string bytes_;
  std::size_t block_;
};

bool controlBytesFrom(std::string_view text, std::string_view source) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 && source.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2048) return 0;
  const bool typed = (data[0] & 1) != 0;
  const std::size_t block = 1 + data[0] / 2;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  // The statements: lines of the input, each ended by CR LF as the splitter writes them; one
  // statement a source line.
  std::string file;
  SourceMap map;
  long statements = 0;
  std::size_t start = 0;
  while (start < input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view statement = input.substr(start, end - start);
    if (statement.find('\r') != std::string_view::npos) return 0;  // statements are lines
    file.append(statement);
    file += "\r\n";
    map.sourceLineSplit(++statements);
    start = end + 1;
  }

  const std::vector<Diagnostic> inMemory = exactWarnings(file, map, typed);
  std::vector<Diagnostic> streamed;
  Blocks blocks(file, block);
  exactWarnings(blocks, map, typed,
                [&streamed](Diagnostic d) { streamed.push_back(std::move(d)); });
  std::stable_sort(streamed.begin(), streamed.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  FUZZ_CHECK(streamed.size() == inMemory.size());
  for (std::size_t i = 0; i < inMemory.size(); ++i) {
    FUZZ_CHECK(streamed[i].line == inMemory[i].line);
    FUZZ_CHECK(streamed[i].text == inMemory[i].text);
    FUZZ_CHECK(streamed[i].rule == inMemory[i].rule);
    // The one error: a statement nested too deeply to be read.
    FUZZ_CHECK(!inMemory[i].isError || inMemory[i].text == port::tooDeepText());
    FUZZ_CHECK(inMemory[i].line >= 0 && inMemory[i].line <= statements);
    FUZZ_CHECK(controlBytesFrom(inMemory[i].text, input));
  }
  return 0;
}
