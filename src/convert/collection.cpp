#include "convert/collection.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "calc/ti89_program.h"
#include "convert/group_file.h"
#include "convert/in_order.h"
#include "convert/program_source.h"
#include "convert/spool.h"
#include "convert/translated_conversion.h"

namespace quorlen {

namespace {

std::string errorLine(const std::string& where, const std::string& text) {
  return where + ": error: " + text + "\n";
}

// A program whose text is longer is converted on private files (on the disk beside its target),
// not in memory, where its conversion would take several times its text.
constexpr std::size_t kInMemoryAtMost = std::size_t{1} << 20;

constexpr const char* kOutOfMemory = "out of memory";

// One entry of the collection: a program to convert, or a source that gave none.
struct Item {
  std::string displayName;
  std::string prelude;  // the notes of its source, before its own messages
  std::optional<ProgramSource> program;
  std::string failure;  // the error lines of an item that fails before any conversion
  ProgramPlace place;
  // After the conversion.
  std::string messages;
  std::unique_ptr<ByteSpool> spooled;  // a program's messages spooled on its drive
  bool converted = false;
  bool remarks = false;
  std::string groupFile;               // for a group file: its program file
  std::optional<std::string> toStore;  // a converted target that waits to be put in place
  bool unnamedInput = false;           // program text on standard input without --name
};

// The variable of a program on standard input that check converts without a name of its own.
constexpr const char* kStandInName = "program";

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
    if (!names_.renames().empty()) {
      options_.renames = std::make_shared<const ProgramRenames>(names_.renames());
    }
    // The targets are flushed and renamed on threads of their own, which mostly wait for the
    // disk while the conversions go on.
    runInOrder(
        items_.size(), plan_.jobs, plan_.jobs,
        [this](std::size_t i) {
          convert(items_[i]);
          return items_[i].toStore.has_value();
        },
        [this](std::size_t i) { store(items_[i]); },
        [this](std::size_t i) { report_.progress(i + 1, items_.size(), items_[i].displayName); },
        [this](std::size_t i) { finish(items_[i]); });
    if (plan_.place == TargetPlace::kGroupFile) writeGroup();
    // Every target reported written is on the disk before the collection ends.
    std::string unflushed;
    for (const CollectionFiles::Unflushed& u : files_.flush()) {
      unflushed += u.where + ": warning: " + u.text + "\n";
    }
    if (!unflushed.empty()) {
      report_.messages(unflushed);
      result_.remarks = true;
    }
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
        sources.size(), plan_.jobs, [&](std::size_t i) { readSource(i, sources[i]); },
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
        if (program.nameWarning) {
          // A single target file names the program itself: the stand-in name is then not used.
          const std::string said = plan_.place == TargetPlace::kFile
                                       ? "the variable has no name: it takes the target's name"
                                       : *program.nameWarning;
          item.prelude += item.displayName + ": warning: " + said + "\n";
          item.remarks = true;
        }
        const bool unnamedInput =
            source.fromStandardInput && !plan_.stdinName && !program.fromProgramFile;
        item.program = std::move(program);
        item.unnamedInput = unnamedInput;
        if (unnamedInput && names_.needsTi89Names() && plan_.place != TargetPlace::kNowhere) {
          item.failure = errorLine(item.displayName,
                                   "a program from standard input needs a TI-89 name: give it "
                                   "with --name NAME");
        }
      }
      // Only the programs are kept.
      contents = SourcePrograms();
    }
  }

  // On a worker thread: the programs of source `i`.
  void readSource(std::size_t i, Source& source) {
    const std::string& path = plan_.sources[i];
    source.fromStandardInput = path == "-";
    SourceName name;
    if (source.fromStandardInput) {
      name.display = plan_.stdinName.value_or("STDIN");
      name.program = plan_.stdinName.value_or("prgm");
      name.kind = plan_.stdinName ? SourceName::Kind::kGiven : SourceName::Kind::kStandIn;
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
        program.changed = std::move(read.changed);
        return;
      }
      source.contents = programsOf(std::move(read.bytes), name);
    } catch (const std::bad_alloc&) {
      source.contents = SourcePrograms();
      source.contents.error = Diagnostic{0, true, kOutOfMemory};
    } catch (const std::exception& e) {
      source.contents = SourcePrograms();
      source.contents.error = Diagnostic{0, true, e.what()};
    }
  }

  // The place of every program, and the errors of names that cannot be used there.
  void nameTargets() {
    for (const Item& item : items_) {
      if (item.program && item.failure.empty()) names_.expect(item.program->targetName);
    }
    for (Item& item : items_) {
      if (!item.program || !item.failure.empty()) continue;
      if (item.unnamedInput && plan_.place == TargetPlace::kNowhere) {
        // Checked as it stands: only a target gives it a name.
        item.place.variable = kStandInName;
        item.place.outputName = item.program->targetName;
        continue;
      }
      item.place = names_.next(item.displayName, item.program->targetName);
      if (!item.place.error.empty()) item.failure = item.place.error;
      if (!item.place.warning.empty()) {
        item.prelude += item.place.warning;
        item.remarks = true;
      }
      // A name given for the program on standard input names it in a single file too.
      if (plan_.place == TargetPlace::kFile && plan_.stdinName) {
        item.place.variable = *plan_.stdinName;
        for (char& c : item.place.variable) {
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
      }
    }
  }

  // Compares what files_ gives as identity, not the path strings. sourceFiles_ is complete before
  // the first worker asks, so no lock is needed.
  bool isSource(const FileIdentity& identity) const {
    return std::find(sourceFiles_.begin(), sourceFiles_.end(), identity) != sourceFiles_.end();
  }

  // On a worker thread: converts one program and writes its target.
  void convert(Item& item) noexcept {
    if (!item.failure.empty() || !item.program) return;
    ProgramSource& program = *item.program;
    try {
      if (plan_.place == TargetPlace::kFolder) {
        if (const std::optional<FileIdentity> existing = files_.identity(item.place.targetPath);
            existing && isSource(*existing)) {
          item.messages = errorLine(item.displayName, item.place.targetPath +
                                                          " is one of the sources: it is not "
                                                          "replaced");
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
        convertOnDrive(item, std::move(program.stream));
        return;
      }
      // A long program onto standard output as text has no file to be written into as it goes.
      const bool onStandardOutputAsText =
          plan_.place == TargetPlace::kStandardOutput && plan_.kind == TargetKind::kText;
      if (program.text.size() > kInMemoryAtMost && !onStandardOutputAsText) {
        convertOnDrive(item, fileInMemory(std::move(program.text)));
        return;
      }
      convertInMemory(item, program);
    } catch (const std::bad_alloc&) {
      failed(item, item.displayName, kOutOfMemory);
    } catch (const std::exception& e) {
      failed(item, item.displayName, e.what());
    }
  }

  void failed(Item& item, const std::string& where, const std::string& text) {
    item.messages += errorLine(where, text);
    item.remarks = true;
    item.converted = false;
  }

  // The path a target error goes under: the target's own file, or the program's source.
  const std::string& aboutTarget(const Item& item) const {
    const bool ownFile = plan_.place == TargetPlace::kFile || plan_.place == TargetPlace::kFolder;
    return ownFile ? item.place.targetPath : item.displayName;
  }

  void convertInMemory(Item& item, ProgramSource& program) {
    const std::vector<Diagnostic>* tokenWarnings =
        program.fromProgramFile ? &program.tokenWarnings : nullptr;
    ConvertOutcome outcome =
        options_.exact
            ? quorlen::convertInMemory(std::move(program.text), program.programName,
                                       item.place.outputName, plan_.kind, item.place.variable,
                                       tokenWarnings, options_)
            : convertTranslated(std::move(program.text), program.programName, item.place.outputName,
                                plan_.kind, item.place.variable, tokenWarnings, options_);
    item.messages = formatDiagnostics(outcome.diagnostics, outcome.targetError, item.displayName,
                                      aboutTarget(item));
    item.remarks = item.remarks || !outcome.diagnostics.empty();
    if (!outcome.converted) return;
    if (plan_.place == TargetPlace::kGroupFile || plan_.place == TargetPlace::kNowhere) {
      put(item, outcome.target);
    } else {
      item.toStore = std::move(outcome.target);
    }
  }

  // On a thread of the disk: puts a converted target in place.
  void store(Item& item) noexcept {
    try {
      put(item, *item.toStore);
    } catch (const std::bad_alloc&) {
      failed(item, item.displayName, kOutOfMemory);
    } catch (const std::exception& e) {
      failed(item, item.displayName, e.what());
    }
    item.toStore.reset();
  }

  // The converted program's file into its place; `item.converted` once it is there.
  void put(Item& item, std::string_view file) {
    switch (plan_.place) {
      case TargetPlace::kFile:
      case TargetPlace::kFolder:
      case TargetPlace::kStandardOutput: {
        const bool out = plan_.place == TargetPlace::kStandardOutput;
        if (std::optional<std::string> e = files_.write(out ? "-" : item.place.targetPath, file)) {
          failed(item, out ? "standard output" : item.place.targetPath, "cannot write: " + *e);
          return;
        }
        break;
      }
      case TargetPlace::kGroupFile:
        item.groupFile = file;
        break;
      case TargetPlace::kNowhere:
        break;
    }
    item.converted = true;
  }

  // A program converted on a drive of private files: read from its file as it is converted (a
  // single program file into a single target), or a long one. A text target is written as it
  // goes, and the messages wait in a spool, so that a program of any length takes little
  // memory besides its text.
  void convertOnDrive(Item& item, std::unique_ptr<ConversionFile> source) {
    ProgramSource& program = *item.program;
    const std::string& targetPath = item.place.targetPath;
    const MakeConversionFile make =
        files_.privateFiles(targetPath.empty() ? plan_.targetPath : targetPath);
    std::shared_ptr<CollectionFiles::NewTarget> target;
    if (plan_.kind == TargetKind::kText && !targetPath.empty()) {
      std::string why;
      target = files_.create(targetPath, why);
      if (!target) {
        failed(item, targetPath, "cannot write: " + why);
        return;
      }
    }
    item.spooled = std::make_unique<ByteSpool>(make);
    const std::vector<Diagnostic>* tokenWarnings =
        program.fromProgramFile ? &program.tokenWarnings : nullptr;
    const ConversionRequest request{program.programName, item.place.outputName, plan_.kind,
                                    item.place.variable, tokenWarnings,         options_};
    const std::string& about = aboutTarget(item);
    const DiagnosticReport spool = [&item, &about](const Diagnostic& d) {
      std::string line;
      appendDiagnostic(line, d, false, item.displayName, about);
      item.spooled->append(line);
    };
    ConversionResult result;
    std::optional<std::string> changed;
    {
      // The source and the work files are closed before the target is put in place, which
      // then needs no more descriptors than its own and its folder's.
      ConversionDrive drive(std::move(source), target, make);
      result = options_.exact ? quorlen::convertOnDrive(drive, request, spool)
                              : convertTranslatedOnDrive(drive, request, spool);
      if (program.changed) changed = program.changed();
      program.changed = nullptr;  // it asks the source, which goes with the drive
    }
    item.remarks = item.remarks || result.remarks;
    // A source that changed while it was read gave no one program: nothing is written for it,
    // and what was found in it is not about the program.
    if (changed) {
      item.spooled.reset();
      failed(item, item.displayName, *changed);
      return;
    }
    if (!result.converted) return;
    if (target) {
      if (std::optional<std::string> failure = target->commit()) {
        failed(item, targetPath, "cannot write: " + *failure);
        return;
      }
      item.converted = true;
      return;
    }
    put(item, result.programFile);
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
    if (item.converted && plan_.place == TargetPlace::kGroupFile) keepForGroup(item);
    if (item.converted) {
      ++result_.converted;
    } else {
      ++result_.failed;
    }
    // Only what the group file still needs is kept.
    item = Item();
  }

  // A converted program waits for the group file.
  void keepForGroup(Item& item) {
    try {
      group_.add(item.place.variable, item.groupFile);
    } catch (const std::bad_alloc&) {
      groupFailure_ = kOutOfMemory;
    } catch (const std::exception& e) {
      if (groupFailure_.empty()) groupFailure_ = e.what();
    }
  }

  void writeGroup() {
    const std::string& target = plan_.targetPath;
    std::string failure = groupFailure_;
    if (!failure.empty()) {
    } else if (group_.empty()) {
      failure = "no program was converted, so nothing is written";
    } else if (const std::optional<FileIdentity> existing = files_.identity(target);
               existing && isSource(*existing)) {
      failure = "it is one of the sources: it is not replaced";
    } else {
      try {
        failure = group_.write();
      } catch (const std::bad_alloc&) {
        failure = kOutOfMemory;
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
  ProgramNames names_{plan_.place, plan_.kind, plan_.targetPath,
                      std::string(modelFacts(plan_.convert.model).programExtension),
                      !plan_.convert.exact};
  std::vector<Item> items_;
  std::vector<FileIdentity> sourceFiles_;
  GroupFileParts group_{files_, plan_.targetPath, plan_.convert.model};
  std::string groupFailure_;
  CollectionResult result_;
  ConvertOptions options_;
};

}  // namespace

CollectionResult runCollection(const CollectionPlan& plan, CollectionFiles& files,
                               CollectionReport& report) {
  return Collection(plan, files, report).run();
}

}  // namespace quorlen
