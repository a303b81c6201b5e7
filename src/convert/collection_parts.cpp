// The parts of a collection that stand apart from its run: the messages' lines and the summary,
// and what a CollectionFiles does unless it does otherwise.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "convert/collection.h"

namespace quorlen {

namespace {

std::string withCommas(std::size_t n) {
  // Built front to back: inserting into the string trips a false -Wrestrict of g++ 12 at -O3.
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

CollectionFiles::Opened CollectionFiles::open(const std::string& path) {
  Opened opened;
  static_cast<Read&>(opened) = read(path);
  return opened;
}

namespace {

// A new target in memory, given to write() whole at commit().
class TargetInMemory : public CollectionFiles::NewTarget {
 public:
  TargetInMemory(CollectionFiles& files, std::string path, std::unique_ptr<ConversionFile> file)
      : NewTarget(*file), files_(files), path_(std::move(path)), file_(std::move(file)) {}
  std::optional<std::string> commit() override { return files_.write(path_, *file_->bytes()); }

 private:
  CollectionFiles& files_;
  std::string path_;
  std::unique_ptr<ConversionFile> file_;
};

}  // namespace

std::shared_ptr<CollectionFiles::NewTarget> CollectionFiles::create(const std::string& path,
                                                                    std::string&) {
  return std::make_shared<TargetInMemory>(*this, path, fileInMemory());
}

MakeConversionFile CollectionFiles::privateFiles(const std::string&) {
  return filesInMemory();
}

std::string summaryLine(const CollectionResult& result) {
  return withCommas(result.programs) + " programs: " + withCommas(result.converted) +
         " converted, " + withCommas(result.failed) + " failed\n";
}

void appendDiagnostic(std::string& text, const Diagnostic& d, bool targetError,
                      const std::string& source, const std::string& target) {
  const bool aboutTarget = d.aboutTarget || (d.isError && targetError && d.line == 0);
  text += aboutTarget ? target : source;
  if (d.line != 0) {
    text += ':';
    text += std::to_string(d.line);
  }
  text += d.isError ? ": error: " : d.isNote ? ": note: " : ": warning: ";
  text += d.text;
  if (!d.rule.empty()) {
    text += " [";
    text += d.rule;
    text += ']';
  }
  text += '\n';
}

std::string formatDiagnostics(const std::vector<Diagnostic>& diagnostics, bool targetError,
                              const std::string& source, const std::string& target) {
  std::string text;
  for (const Diagnostic& d : diagnostics) appendDiagnostic(text, d, targetError, source, target);
  return text;
}

}  // namespace quorlen
