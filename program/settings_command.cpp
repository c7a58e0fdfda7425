#include "program/settings_command.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/program_state.h"
#include "program/settings.h"
#include "program/settings_fields.h"
#include "hosts/printable.h"
#include "program/settings_text.h"
#include "pc/file_search.h"

namespace rore::program {
namespace {

// One --set, checked as far as it can be before the file is read: the value
// is the typed text for a colour, the codes for a text.
struct Change {
  const program::SettingField* field;
  std::string value;
};

std::string ShownValue(const program::SettingField& field, const program::ConfigRecord& record) {
  if (field.colour != nullptr) return std::to_string(program::ShownColour(field, record));
  return ShowSettingText(record.*field.text);
}

std::string JsonValue(const program::SettingField& field, const program::ConfigRecord& record) {
  if (field.colour != nullptr) return std::to_string(program::ShownColour(field, record));
  return JsonSettingText(record.*field.text, host::LocaleIsUtf8());
}

// "dir/TLSET.CFG" from the current directory, for --where: the path made
// absolute, its "." and empty steps dropped and each ".." taken back with the
// step before it (by the names alone, as the links on the way are not asked).
std::string Absolute(const std::string& path) {
  std::string whole = path;
  if (!path.starts_with('/')) {
    // getcwd allocates as much as the path needs (PATH_MAX is no limit).
    char* cwd = getcwd(nullptr, 0);
    if (cwd == nullptr) return path;
    whole = std::string(cwd) + "/" + path;
    std::free(cwd);
  }
  std::vector<std::string_view> steps;
  const std::string_view rest = whole;
  bool ends_in_directory = false;
  for (size_t at = 0; at <= rest.size();) {
    const size_t end = std::min(rest.find('/', at), rest.size());
    const std::string_view step = rest.substr(at, end - at);
    ends_in_directory = step.empty() || step == "." || step == "..";
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    at = end + 1;
  }
  std::string normal;
  for (const std::string_view step : steps) (normal += '/') += step;
  if (normal.empty() || ends_in_directory) normal += '/';
  return normal;
}

class SettingsCommand {
 public:
  SettingsCommand(const CommandLine& line, pc::Dos& dos, std::FILE* out, std::FILE* err)
      : line_(line), dos_(dos), out_(out), err_(err) {
    // A read or save that waits for another program says so, not silently.
    dos_.OnLockWait([this](std::string_view path) {
      std::fprintf(err_, "rorerovi: waiting for another program to unlock %s\n", host::Printable(path).c_str());
      std::fflush(err_);
    });
  }

  int Run() {
    if (line_.where) return Where();

    std::vector<Change> changes;
    const program::SettingField* wanted = nullptr;
    if (line_.get) {
      wanted = FindField(*line_.get);
      if (wanted == nullptr) return host::kUsageExit;
    }
    for (const std::string& set : line_.sets) {
      const size_t eq = set.find('=');
      const program::SettingField* field = FindField(set.substr(0, eq));
      if (field == nullptr) return host::kUsageExit;
      Change change{field, set.substr(eq + 1)};
      if (field->text != nullptr) {
        std::string error;
        const std::optional<std::string> codes = ReadSettingText(change.value, error);
        if (!codes) return Refuse(std::string(field->name) + ": " + error);
        change.value = *codes;
      }
      changes.push_back(std::move(change));
    }

    const bool writes = !line_.sets.empty() || line_.reset;
    const program::SettingsFileResult loaded = Load();
    if (!loaded.ok()) {
      if (!line_.reset) {
        program::SettingsFileResult failed = loaded;
        if (writes && failed.error == pc::DosError::kDiskRead) {
          failed.reason += failed.reason.empty() ? "" : "; ";
          failed.reason += "--reset writes the defaults over it";
        }
        return Report(program::DescribeLoad(failed, writes ? "writing" : "reading"),
                      static_cast<int>(failed.error));
      }
      // --reset needs nothing of the old file: a missing or damaged one gets
      // the defaults, through the same save as any other change (which
      // refuses what it may not write, and says why).
      program::DefaultSettings(state_);
      state_.SettingsPath = loaded.path;
    }

    if (line_.list) return Print(line_.json ? Json() : List());
    if (wanted != nullptr) return Print(ShownValue(*wanted, state_.EditSettings) + "\n");
    return Write(changes);
  }

 private:
  const program::SettingField* FindField(std::string_view name) {
    const program::SettingField* field = program::FindSettingField(name);
    if (field == nullptr) {
      std::string message = "\"";  // appended in turn: see Quoted in command_line.cpp
      message += host::Printable(name);
      message += "\" is not a field; the fields are ";
      message += program::SettingFieldNames();
      Fail("rorerovi: " + message, host::kUsageExit);
    }
    return field;
  }

  program::SettingsFileResult Load() {
    if (line_.file) return program::LoadSettingsFrom(dos_, *line_.file, state_);
    return program::LoadSettings(dos_, state_);
  }

  int Where() {
    std::string path = state_.SettingsFileName;
    if (line_.file) {
      path = *line_.file;
    } else if (const std::optional<std::string> found = pc::FSearch(dos_, path)) {
      path = *found;
    }
    const std::string resolved = Absolute(dos_.ResolveName(path));
    if (dos_.GetAttributes(resolved).directory) {
      program::SettingsFileResult refused;
      refused.error = pc::DosError::kAccessDenied;
      refused.path = resolved;
      refused.reason = "a directory, not a settings file";
      return Report(program::DescribeLoad(refused), static_cast<int>(refused.error));
    }
    return Print(resolved + "\n");
  }

  std::string List() const {
    std::string text;
    for (const program::SettingField& field : program::SettingFields()) {
      text += std::string(field.name) + "=" + ShownValue(field, state_.EditSettings) + "\n";
    }
    return text;
  }

  std::string Json() const {
    std::string text = "{";
    for (const program::SettingField& field : program::SettingFields()) {
      text += text.size() == 1 ? "\n  \"" : ",\n  \"";
      text += std::string(field.name) + "\": " + JsonValue(field, state_.EditSettings);
    }
    return text + "\n}\n";
  }

  // All changes or none: every value is checked before anything is written,
  // and the record goes to the file through the form's own save.
  int Write(const std::vector<Change>& changes) {
    if (line_.reset) state_.EditSettings = program::DefaultConfigRecord();
    for (const Change& change : changes) {
      const std::string refused =
          program::SetSettingField(*change.field, change.value, state_.EditSettings);
      if (!refused.empty()) return Refuse(refused);
    }
    state_.SettingsChanged = state_.EditSettings != state_.BaseSettings;
    if (!state_.SettingsChanged && !line_.reset) return 0;
    const program::SettingsFileResult saved = program::SaveSettings(dos_, state_);
    if (!saved.ok()) return Report(program::DescribeSave(saved), static_cast<int>(saved.error));
    // Quiet on success, but a change of someone else's that this one
    // overwrote is worth a line.
    if (!saved.overridden.empty()) Report(program::DescribeSave(saved), 0);
    return 0;
  }

  int Print(const std::string& text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), out_) == text.size();
    if (std::fflush(out_) != 0 || !written) {
      const pc::DosError error = pc::DosError::kDiskWrite;
      return Fail(pc::RuntimeErrorLine(error, "writing standard output"), static_cast<int>(error));
    }
    return 0;
  }

  int Refuse(const std::string& why) { return Fail("rorerovi: " + why, kRefusedExit); }

  // A line made by the program layer, which names files as they are spelled
  // on disk: escaped whole.
  int Report(const std::string& line, int exit_code) { return Fail(host::Printable(line), exit_code); }

  int Fail(const std::string& line, int exit_code) {
    std::fputs((line + "\n").c_str(), err_);
    std::fflush(err_);
    return exit_code;
  }

  const CommandLine& line_;
  pc::Dos& dos_;
  std::FILE* out_;
  std::FILE* err_;
  program::ProgramState state_;
};

}  // namespace

int RunSettingsCommand(const CommandLine& line, pc::Dos& dos, std::FILE* out, std::FILE* err) {
  return SettingsCommand(line, dos, out, err).Run();
}

}  // namespace rore::program
