#include "convert/collection.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "base/file_names.h"
#include "calc/calc_file_error.h"
#include "calc/ti89_program.h"
#include "convert/program_source.h"
#include "convert/spool.h"
#include "convert/translated_conversion.h"

namespace quorlen {

namespace {

// The name a program goes by in check, when its own cannot be a TI-89 name: the names belong
// to the targets, which check has none of.
constexpr const char* kStandInName = "program";

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view fileNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view stemOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string inFolder(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string errorLine(const std::string& where, const std::string& text) {
  return where + ": error: " + text + "\n";
}

// Runs work(i) for every i below n on up to `jobs` threads and calls done(i) on the calling
// thread in the order of i, each as soon as work(0) to work(i) have returned; before waiting for
// i it calls waiting(i). `work` must not throw.
template <class Work, class Waiting, class Done>
void runInOrder(std::size_t n, unsigned jobs, Work&& work, Waiting&& waiting, Done&& done) {
  if (jobs <= 1 || n <= 1) {
    for (std::size_t i = 0; i < n; ++i) {
      waiting(i);
      work(i);
      done(i);
    }
    return;
  }
  std::mutex mutex;
  std::condition_variable finishedOne;
  std::vector<char> finished(n, 0);
  std::atomic<std::size_t> next{0};
  {
    std::vector<std::jthread> workers;
    const std::size_t count = std::min<std::size_t>(jobs, n);
    workers.reserve(count);
    for (std::size_t w = 0; w < count; ++w) {
      workers.emplace_back([&] {
        for (std::size_t i = next.fetch_add(1); i < n; i = next.fetch_add(1)) {
          work(i);
          {
            std::lock_guard lock(mutex);
            finished[i] = 1;
          }
          finishedOne.notify_one();
        }
      });
    }
    for (std::size_t i = 0; i < n; ++i) {
      waiting(i);
      {
        std::unique_lock lock(mutex);
        finishedOne.wait(lock, [&] { return finished[i] != 0; });
      }
      done(i);
    }
  }
}

// One entry of the collection: a program to convert, or a source that gave none.
struct Item {
  std::string displayName;
  std::string prelude;  // the notes of its source, before its own messages
  std::optional<ProgramSource> program;
  std::string failure;  // the error lines of an item that fails before any conversion
  std::string targetPath;
  std::string variable;
  std::string outputName;
  // After the conversion.
  std::string messages;
  std::unique_ptr<ByteSpool> spooled;  // a streamed program's messages, before `messages`
  bool converted = false;
  bool remarks = false;
  std::vector<std::string> lines;  // for a group file
};

bool needsTi89Name(const CollectionPlan& plan) {
  return plan.kind == TargetKind::kTi89Program &&
         (plan.place == TargetPlace::kFolder || plan.place == TargetPlace::kGroupFile ||
          plan.place == TargetPlace::kStandardOutput);
}

class Collection {
 public:
  Collection(const CollectionPlan& plan, CollectionFiles& files, CollectionReport& report)
      : plan_(plan), files_(files), report_(report) {}

  CollectionResult run() {
    readSources();
    nameTargets();
    result_.programs = items_.size();
    // A thread of each conversion's own pays only for one large program; many programs keep the
    // processors busy side by side, and its start would cost each of them more than it saves.
    options_ = plan_.convert;
    if (items_.size() > 1) options_.warningsOnOwnThread = false;
    runInOrder(
        items_.size(), plan_.jobs, [this](std::size_t i) { convert(items_[i]); },
        [this](std::size_t i) { report_.progress(i + 1, items_.size(), items_[i].displayName); },
        [this](std::size_t i) { finish(items_[i]); });
    if (plan_.place == TargetPlace::kGroupFile) writeGroup();
    return result_;
  }

 private:
  struct Source {
    SourcePrograms contents;
    std::optional<FileIdentity> identity;
    bool fromStandardInput = false;
  };

  void readSources() {
    std::vector<Source> sources(plan_.sources.size());
    runInOrder(
        sources.size(), plan_.jobs,
        [&](std::size_t i) {
          const std::string& path = plan_.sources[i];
          Source& source = sources[i];
          source.fromStandardInput = path == "-";
          SourceName name;
          if (source.fromStandardInput) {
            name.display = plan_.stdinName.value_or("STDIN");
            name.program = plan_.stdinName.value_or("prgm");
          } else {
            name.display = path;
            name.program = programNameOfPath(path);
          }
          try {
            // A single program file into a single target is read as it is converted, in either
            // conversion; everything else is read whole.
            const bool streamed = plan_.place == TargetPlace::kFile && plan_.sources.size() == 1 &&
                                  !source.fromStandardInput;
            CollectionFiles::Opened read;
            if (streamed) {
              read = files_.open(path);
            } else {
              static_cast<CollectionFiles::Read&>(read) = files_.read(path);
            }
            if (!read.error.empty()) {
              source.contents.error = Diagnostic{0, true, read.error};
              return;
            }
            source.identity = read.identity;
            if (read.stream) {
              ProgramSource& program = source.contents.programs.emplace_back();
              program.displayName = name.display;
              program.programName = name.program;
              program.targetName = name.program;
              program.stream = std::move(read.stream);
              return;
            }
            source.contents = programsOf(std::move(read.bytes), name);
          } catch (const std::exception& e) {
            source.contents = SourcePrograms();
            source.contents.error = Diagnostic{0, true, e.what()};
          }
        },
        [](std::size_t) {}, [](std::size_t) {});

    for (std::size_t i = 0; i < sources.size(); ++i) {
      Source& source = sources[i];
      if (source.identity) sourceFiles_.push_back(*source.identity);
      const std::string display =
          source.fromStandardInput ? plan_.stdinName.value_or("STDIN") : plan_.sources[i];
      std::string notes;
      for (const std::string& note : source.contents.notes) {
        notes += display + ": note: " + note + "\n";
      }
      SourcePrograms& contents = source.contents;
      const bool oneProgramOnly =
          plan_.place == TargetPlace::kFile || plan_.place == TargetPlace::kStandardOutput;
      if (!contents.error && oneProgramOnly && contents.programs.size() > 1) {
        contents.error = Diagnostic{0, true,
                                    "it holds " + std::to_string(contents.programs.size()) +
                                        " programs: give a folder or a .89g group file as TARGET"};
      }
      if (contents.error) {
        Item& item = items_.emplace_back();
        item.displayName = display;
        item.prelude = std::move(notes);
        item.failure = formatDiagnostics({*contents.error}, false, display, display);
        continue;
      }
      for (ProgramSource& program : contents.programs) {
        Item& item = items_.emplace_back();
        item.displayName = program.displayName;
        item.prelude = std::move(notes);
        notes.clear();
        const bool unnamedInput =
            source.fromStandardInput && !plan_.stdinName && !program.fromProgramFile;
        item.program = std::move(program);
        if (unnamedInput && needsTi89Name(plan_)) {
          item.failure = errorLine(item.displayName,
                                   "a program from standard input needs a TI-89 name: give it "
                                   "with --name NAME");
        }
      }
    }
  }

  // The target, variable and output name of every program, and the errors of two programs that
  // would get one target.
  void nameTargets() {
    std::map<std::string, std::string> taken;  // target path or variable -> the program that has it
    const std::string extension(plan_.kind == TargetKind::kText
                                    ? ".txt"
                                    : modelFacts(plan_.convert.model).programExtension);
    for (Item& item : items_) {
      if (!item.program || !item.failure.empty()) continue;
      const std::string& name = item.program->targetName;
      switch (plan_.place) {
        case TargetPlace::kFile: {
          const std::string_view stem = stemOf(fileNameOf(plan_.targetPath));
          item.targetPath = plan_.targetPath;
          item.variable = lowered(stem);
          item.outputName = stem;
          break;
        }
        case TargetPlace::kFolder: {
          const std::string fileName = plan_.kind == TargetKind::kText ? name : lowered(name);
          item.targetPath = inFolder(plan_.targetPath, fileName + extension);
          item.variable = lowered(name);
          item.outputName = fileName;
          if (!workFileName(fileName + extension).empty()) {
            item.failure = errorLine(item.displayName,
                                     item.targetPath +
                                         " would be a work file of the interactive run: this "
                                         "program is not written");
            continue;
          }
          break;
        }
        case TargetPlace::kStandardOutput:
        case TargetPlace::kGroupFile:
          item.variable = lowered(name);
          item.outputName = name;
          break;
        case TargetPlace::kNowhere:
          item.variable = lowered(name);
          if (!isValidTi89Name(item.variable) || isReservedTi89Name(item.variable)) {
            item.variable = kStandInName;
          }
          item.outputName = name;
          break;
      }
      if (needsTi89Name(plan_) && !isValidTi89Name(item.variable)) {
        item.failure = errorLine(item.displayName,
                                 "\"" + item.variable +
                                     "\" is no TI-89 program name: 1 to 8 letters, digits or _, a "
                                     "letter first");
        continue;
      }
      const bool intoGroup = plan_.place == TargetPlace::kGroupFile;
      if (plan_.place != TargetPlace::kFolder && !intoGroup) continue;
      const std::string key = intoGroup ? item.variable : item.targetPath;
      auto [at, added] = taken.emplace(key, item.displayName);
      if (!added) {
        item.failure = errorLine(
            item.displayName, intoGroup ? "the group already holds a program " + key + ", from " +
                                              at->second + ": this one is left out"
                                        : key + " is already the target of " + at->second +
                                              ": this program is not written");
        continue;
      }
    }
  }

  bool isSource(const FileIdentity& identity) const {
    return std::find(sourceFiles_.begin(), sourceFiles_.end(), identity) != sourceFiles_.end();
  }

  // On a worker thread: converts one program and writes its target.
  void convert(Item& item) noexcept {
    if (!item.failure.empty() || !item.program) return;
    ProgramSource& program = *item.program;
    try {
      if (plan_.place == TargetPlace::kFolder) {
        if (const std::optional<FileIdentity> existing = files_.identity(item.targetPath);
            existing && isSource(*existing)) {
          item.messages = errorLine(item.displayName,
                                    item.targetPath + " is one of the sources: it is not replaced");
          item.remarks = true;
          return;
        }
      }
      if (program.error) {
        item.messages = formatDiagnostics({*program.error}, false, item.displayName, "");
        item.remarks = true;
        return;
      }
      if (program.stream) {
        convertStreamed(item, program);
        return;
      }
      const std::vector<Diagnostic>* tokenWarnings =
          program.fromProgramFile ? &program.tokenWarnings : nullptr;
      const ConvertOutcome outcome =
          options_.exact
              ? convertInMemory(std::move(program.text), program.programName, item.outputName,
                                plan_.kind, item.variable, tokenWarnings, options_)
              : convertTranslated(std::move(program.text), program.programName, item.outputName,
                                  plan_.kind, item.variable, tokenWarnings, options_);
      const bool aboutFile =
          plan_.place == TargetPlace::kFile || plan_.place == TargetPlace::kFolder;
      item.messages = formatDiagnostics(outcome.diagnostics, outcome.targetError, item.displayName,
                                        aboutFile ? item.targetPath : item.displayName);
      item.remarks = !outcome.diagnostics.empty();
      if (!outcome.converted) return;
      switch (plan_.place) {
        case TargetPlace::kFile:
        case TargetPlace::kFolder:
        case TargetPlace::kStandardOutput: {
          const std::string path =
              plan_.place == TargetPlace::kStandardOutput ? "-" : item.targetPath;
          if (std::optional<std::string> e = files_.write(path, outcome.target)) {
            item.messages +=
                errorLine(plan_.place == TargetPlace::kStandardOutput ? "standard output" : path,
                          "cannot write: " + *e);
            item.remarks = true;
            return;
          }
          break;
        }
        case TargetPlace::kGroupFile:
          item.lines = std::move(outcome.programLines);
          break;
        case TargetPlace::kNowhere:
          break;
      }
      item.converted = true;
    } catch (const std::exception& e) {
      item.messages += errorLine(item.displayName, e.what());
      item.remarks = true;
      item.converted = false;
    }
  }

  // A program read from its file as it is converted into a single target: a text target is
  // written as it goes, and the messages wait in a spool, so that a program of any length takes
  // little memory.
  void convertStreamed(Item& item, ProgramSource& program) {
    const MakeConversionFile make = files_.privateFiles(item.targetPath);
    std::shared_ptr<CollectionFiles::NewTarget> target;
    if (plan_.kind == TargetKind::kText) {
      std::string why;
      target = files_.create(item.targetPath, why);
      if (!target) {
        item.messages = errorLine(item.targetPath, "cannot write: " + why);
        item.remarks = true;
        return;
      }
    }
    ConversionDrive drive(std::move(program.stream), target, make);
    item.spooled = std::make_unique<ByteSpool>(make);
    const ConversionRequest request{program.programName, item.outputName, plan_.kind,
                                    item.variable,       nullptr,         options_};
    const DiagnosticReport spool = [&item](const Diagnostic& d) {
      std::string line;
      appendDiagnostic(line, d, false, item.displayName, item.targetPath);
      item.spooled->append(line);
    };
    const ConversionResult result = options_.exact
                                        ? convertOnDrive(drive, request, spool)
                                        : convertTranslatedOnDrive(drive, request, spool);
    item.remarks = result.remarks;
    if (!result.converted) return;
    std::optional<std::string> failure =
        target ? target->commit() : files_.write(item.targetPath, result.programFile);
    if (failure) {
      item.messages += errorLine(item.targetPath, "cannot write: " + *failure);
      item.remarks = true;
      return;
    }
    item.converted = true;
  }

  // On the calling thread, in the order given.
  void finish(Item& item) {
    if (!item.failure.empty()) {
      item.messages = std::move(item.failure);
      item.spooled.reset();
      item.remarks = true;
    }
    if (item.spooled && !item.spooled->empty()) {
      if (!item.prelude.empty()) report_.messages(item.prelude);
      ByteSpool::Reader spooled = item.spooled->reader();
      for (std::string_view piece; spooled.piece(piece);) report_.messages(piece);
      if (!item.messages.empty()) report_.messages(item.messages);
    } else if (!item.prelude.empty() || !item.messages.empty()) {
      report_.messages(item.prelude + item.messages);
    }
    result_.remarks = result_.remarks || item.remarks;
    if (item.converted) {
      ++result_.converted;
      if (plan_.place == TargetPlace::kGroupFile) {
        group_.push_back(Ti89Program{std::move(item.variable), std::move(item.lines)});
      }
    } else {
      ++result_.failed;
    }
    // Only what the group file still needs is kept.
    item = Item();
  }

  void writeGroup() {
    const std::string& target = plan_.targetPath;
    std::string failure;
    if (group_.empty()) {
      failure = "no program was converted, so nothing is written";
    } else if (const std::optional<FileIdentity> existing = files_.identity(target);
               existing && isSource(*existing)) {
      failure = "it is one of the sources: it is not replaced";
    } else {
      try {
        if (std::optional<std::string> e =
                files_.write(target, ti89GroupFile(group_, plan_.convert.model))) {
          failure = "cannot write: " + *e;
        }
      } catch (const std::exception& e) {
        failure = e.what();
      }
    }
    if (failure.empty()) return;
    report_.messages(errorLine(target, failure));
    result_.remarks = true;
    result_.failed += result_.converted;
    result_.converted = 0;
  }

  const CollectionPlan& plan_;
  CollectionFiles& files_;
  CollectionReport& report_;
  std::vector<Item> items_;
  std::vector<FileIdentity> sourceFiles_;
  std::vector<Ti89Program> group_;
  CollectionResult result_;
  ConvertOptions options_;
};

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

std::shared_ptr<CollectionFiles::NewTarget> CollectionFiles::create(const std::string&,
                                                                    std::string& error) {
  error = "no target can be written as it is converted here";
  return nullptr;
}

MakeConversionFile CollectionFiles::privateFiles(const std::string&) {
  return filesInMemory();
}

CollectionResult runCollection(const CollectionPlan& plan, CollectionFiles& files,
                               CollectionReport& report) {
  return Collection(plan, files, report).run();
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
  text += '\n';
}

std::string formatDiagnostics(const std::vector<Diagnostic>& diagnostics, bool targetError,
                              const std::string& source, const std::string& target) {
  std::string text;
  for (const Diagnostic& d : diagnostics) appendDiagnostic(text, d, targetError, source, target);
  return text;
}

}  // namespace quorlen
