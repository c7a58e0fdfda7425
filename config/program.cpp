#include "config/program.h"

#include <optional>
#include <string>

#include "config/config_form.h"
#include "config/program_state.h"
#include "config/settings.h"
#include "config/toolkit.h"
#include "pc/file_search.h"

namespace rore::config {
namespace {

constexpr uint32_t kNotFoundPauseMs = 1000;
constexpr uint32_t kPromptToneHz = 800;
constexpr uint32_t kPromptToneMs = 100;
constexpr uint8_t kPromptAttr = 0x4F;  // bright white on red, the save box's own
constexpr uint8_t kAnswerColumn = 44;
constexpr uint8_t kAnswerRow = 8;
constexpr char kCarriageReturn = '\r';

// The main sequence, from the settings file to the closing line.
class MainSequence {
 public:
  explicit MainSequence(Toolkit& toolkit) : tk_(toolkit) {}

  ProgramResult Run() {
    state_.SettingsChanged = false;
    tk_.renderer.ShadowOn();
    state_.SettingsFileName = "TLSET.CFG";
    state_.FormDone = false;

    pc::Dos& dos = tk_.pc.dos();
    state_.SettingsPath = pc::FSearch(dos, state_.SettingsFileName);
    if (state_.SettingsPath) {
      const SettingsFileResult loaded = LoadSettings(dos, state_);
      if (!loaded.ok()) return EndWithReadError(loaded);
    } else {
      tk_.console.WriteLn("TLSET.CFG not found, using defaults!");
      tk_.console.Delay(kNotFoundPauseMs);
      DefaultSettings(state_);
    }

    ConfigForm form(tk_, state_);
    form.RunConfigForm();

    std::optional<SettingsFileResult> saved;
    if (state_.SettingsChanged && AskToSave()) saved = SaveSettings(dos, state_);

    tk_.console.ClrScr();
    tk_.field.CursorOn();
    ProgramResult result;
    if (!saved) {
      tk_.console.WriteLn("Configuration not saved....");
    } else if (saved->ok()) {
      tk_.console.WriteLn("Configuration saved to " + saved->path);
    } else {
      tk_.console.WriteLn("Configuration not saved: " +
                          DescribeFileError(saved->error, "writing", saved->path));
      result.exit_code = static_cast<int>(saved->error);
    }
    tk_.console.RestoreStartupAttr();
    dos.SetExitCode(result.exit_code);
    return result;
  }

 private:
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

  // A settings file that was found but cannot be read as one record ends the
  // run at once, with the DOS error number as the exit code.
  ProgramResult EndWithReadError(const SettingsFileResult& loaded) {
    ProgramResult result;
    result.exit_code = static_cast<int>(loaded.error);
    result.error_report = "Runtime error " + std::to_string(result.exit_code) + ": " +
                          DescribeFileError(loaded.error, "reading", loaded.path);
    tk_.pc.dos().SetExitCode(result.exit_code);
    return result;
  }

  Toolkit& tk_;
  ProgramState state_;
};

}  // namespace

ProgramResult RunProgram(pc::Machine& pc) {
  // The units start as they are constructed, in the program's start-up order.
  Toolkit toolkit(pc);
  return MainSequence(toolkit).Run();
}

}  // namespace rore::config
