#include "program/program.h"

#include <optional>
#include <string>
#include <utility>

#include "pc/file_search.h"
#include "program/config_form.h"
#include "program/program_state.h"
#include "program/settings.h"
#include "screens/linked_library.h"
#include "toolkit/toolkit.h"

namespace rore::program {
namespace {

constexpr uint32_t kNotFoundPauseMs = 1000;
constexpr uint32_t kPromptToneHz = 800;
constexpr uint32_t kPromptToneMs = 100;
constexpr uint8_t kPromptAttr = 0x4F;  // bright white on red, the save box's own
constexpr uint8_t kAnswerColumn = 44;
constexpr uint8_t kAnswerRow = 8;
constexpr uint8_t kLockWaitRow = 11;  // under the prompt box
constexpr size_t kScreenColumns = 80;
constexpr char kCarriageReturn = '\r';

// The main sequence, from the settings file to the closing line.
class MainSequence {
 public:
  MainSequence(toolkit::Toolkit& toolkit, std::optional<std::string> settings_file)
      : tk_(toolkit), settings_file_(std::move(settings_file)) {}

  ProgramResult Run() {
    state_.SettingsChanged = false;
    tk_.renderer.ShadowOn();
    state_.SettingsFileName = "TLSET.CFG";
    state_.FormDone = false;

    pc::Dos& dos = tk_.pc.dos();
    if (settings_file_) {
      // A file named on the command line is used whether or not it exists
      // yet: without it the form starts from the defaults and saves there.
      state_.SettingsPath = *settings_file_;
      const SettingsFileResult loaded = LoadSettingsFrom(dos, *settings_file_, state_);
      if (loaded.error == pc::DosError::kFileNotFound) {
        StartFromDefaults(*settings_file_);
      } else if (!loaded.ok()) {
        return EndWithReadError(loaded);
      }
    } else {
      state_.SettingsPath = pc::FSearch(dos, state_.SettingsFileName);
      if (state_.SettingsPath) {
        const SettingsFileResult loaded = LoadSettings(dos, state_);
        if (!loaded.ok()) return EndWithReadError(loaded);
      } else {
        StartFromDefaults(state_.SettingsFileName);
      }
    }

    bool save = false;
    try {
      ConfigForm form(tk_, state_);
      form.RunConfigForm();
      save = state_.SettingsChanged && AskToSave();
    } catch (const pc::CloseRequested&) {
      // The window was closed, over the form or anything on it: the run
      // ends as End and "n" to saving would end it.
    }

    std::optional<SettingsFileResult> saved;
    if (save) {
      dos.OnLockWait([this](std::string_view path) { ShowLockWait(path); });
      saved = SaveSettings(dos, state_);
    }

    tk_.console.ClrScr();
    tk_.field.CursorOn();
    ProgramResult result;
    if (!saved) {
      tk_.console.WriteLn("Configuration not saved....");
    } else {
      tk_.console.WriteLn(DescribeSave(*saved));
      result.exit_code = static_cast<int>(saved->error);
    }
    tk_.console.RestoreStartupAttr();
    dos.SetExitCode(result.exit_code);
    return result;
  }

 private:
  void StartFromDefaults(std::string_view missing) {
    tk_.console.WriteLn(std::string(missing) + " not found, using defaults!");
    tk_.console.Delay(kNotFoundPauseMs);
    DefaultSettings(state_);
  }

  // The "savcfg" box over the form, two tones, one key read as a character:
  // "Y", "y" or Enter say yes, any other key no.
  bool AskToSave() {
    tk_.field.CursorOff();
    tk_.PopLibMem("savcfg");
    tk_.field.Tone(kPromptToneHz, kPromptToneMs);
    tk_.field.Tone(kPromptToneHz, kPromptToneMs);
    const char answer = static_cast<char>(tk_.console.ReadKey());
    if (answer != 'Y' && answer != 'y' && answer != kCarriageReturn) return false;
    tk_.direct.WriteAt("Y", kAnswerColumn, kAnswerRow, kPromptAttr);
    return true;
  }

  // A save that has to wait for another program's lock says so under the
  // prompt box, so that the pause is not taken for a hang.
  void ShowLockWait(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string text = " Waiting for another program to unlock " +
                             std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)) + " ";
    const std::string shown = text.substr(0, kScreenColumns);
    const auto column = static_cast<uint8_t>((kScreenColumns - shown.size()) / 2 + 1);
    tk_.direct.WriteAt(shown, column, kLockWaitRow, kPromptAttr);
    tk_.pc.Wait(pc::WaitKind::kDiskWrite, 0);
  }

  // A settings file that was found but cannot be read as one record ends the
  // run at once, with the DOS error number as the exit code.
  ProgramResult EndWithReadError(const SettingsFileResult& loaded) {
    ProgramResult result;
    result.exit_code = static_cast<int>(loaded.error);
    result.error_report = DescribeLoad(loaded);
    tk_.pc.dos().SetExitCode(result.exit_code);
    return result;
  }

  toolkit::Toolkit& tk_;
  std::optional<std::string> settings_file_;
  ProgramState state_;
};

}  // namespace

ProgramResult RunProgram(pc::Machine& pc, std::optional<std::string> settings_file) {
  // The units start as they are constructed, in the program's start-up order.
  toolkit::Toolkit toolkit(pc, screens::LinkedLibrary());
  return MainSequence(toolkit, std::move(settings_file)).Run();
}

}  // namespace rore::program
