// LoadSettings on arbitrary file contents, and SaveSettings after it with a
// fault injected through the DOS layer.
//
// Input: a flags byte (bit 0 a settings file exists; bit 1 it is spelt
// "tlset.cfg"; bit 2 "TLSET.CFG" is a directory; bits 3-5 the save's fault:
// 0 none, 1 the write fails at a byte, 2 a full disk, 3 the flush fails,
// 4 the rename fails, others none); the fault's byte position; the file's
// contents (a length byte, then the bytes); edits to the record before the
// save: eight colour words, then five strings (a length byte, then bytes).
//
// Checks: a file of a whole record loads into both copies exactly as the
// record decodes, a shorter one gives error 100 and leaves the copies as they
// were; a save writes exactly the encoded record, a failed save leaves the
// old file byte for byte, and no temporary file is left behind.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "program/config_record.h"
#include "program/settings_fields.h"
#include "program/settings.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/rig.h"
#include "fuzz/temp_dir.h"
#include "pc/dos.h"

using namespace rore;
namespace fs = std::filesystem;

namespace {

using fuzz::ReadIfFile;

size_t Entries(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fs::current_path(fuzz::TempDir());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  const size_t fault_at = in.Byte() % program::kConfigRecordSize;
  const auto file = in.Counted();

  const fs::path dir = fuzz::TempDir();
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  const bool present = (flags & 1) != 0;
  const bool as_directory = (flags & 4) != 0;
  const fs::path file_path = dir / ((flags & 2) ? "tlset.cfg" : "TLSET.CFG");
  if (as_directory) {
    fs::create_directory(dir / "TLSET.CFG");
  } else if (present) {
    fuzz::WriteWholeFile(file_path, file.data(), file.size());
  }

  pc::Dos dos;
  dos.SetEnv("PATH", "");
  program::ProgramState state;
  program::DefaultSettings(state);
  const program::ProgramState before = state;

  const program::SettingsFileResult loaded = program::LoadSettings(dos, state);
  if (!present || as_directory) {
    FUZZ_CHECK(loaded.error == pc::DosError::kFileNotFound);
    FUZZ_CHECK(state.EditSettings == before.EditSettings);
  } else if (file.size() < program::kConfigRecordSize) {
    FUZZ_CHECK(loaded.error == pc::DosError::kDiskRead);
    FUZZ_CHECK(state.EditSettings == before.EditSettings);
    FUZZ_CHECK(state.BaseSettings == before.BaseSettings);
  } else {
    FUZZ_CHECK(loaded.ok());
    const auto record = program::DecodeConfigRecord(
        std::span<const uint8_t, program::kConfigRecordSize>(file.data(), program::kConfigRecordSize));
    FUZZ_CHECK(state.EditSettings == record);
    FUZZ_CHECK(state.BaseSettings == record);
    for (const program::SettingField& field : program::SettingFields()) {
      if (field.text != nullptr) FUZZ_CHECK((record.*field.text).size() <= field.max_length);
    }
    FUZZ_CHECK(program::DecodeConfigRecord(program::EncodeConfigRecord(record)) == record);
  }
  if (!loaded.ok()) state.SettingsPath.reset();

  // The user's edits, strings possibly longer than their slots.
  program::ConfigRecord& e = state.EditSettings;
  for (uint16_t* w : {&e.HeaderColor, &e.BlinkWarningColor, &e.HeaderHighlightColor, &e.ErrorColor,
                      &e.NormalTextColor, &e.MessageColor, &e.FoundTextColor, &e.HelpColor}) {
    if (!in.empty()) *w = in.Word();
  }
  for (std::string* s : {&e.EditorName, &e.EditorParams, &e.PrinterString1, &e.PrinterString2,
                         &e.PrinterString3}) {
    if (!in.empty()) *s = in.CountedText();
  }

  const fs::path target = present && !as_directory ? file_path : dir / "TLSET.CFG";
  const auto old = ReadIfFile(target);
  const size_t entries_before = Entries(dir);
  pc::DosFaults& faults = dos.faults();
  switch ((flags >> 3) & 7) {
    case 1: faults.fail_write_at = fault_at; break;
    case 2: faults.disk_free = fault_at; break;
    case 3: faults.fail_flush = true; break;
    case 4: faults.locks.no_flock = true; break;  // record locks in its place
    default: break;
  }
  // A save writes only what differs: over a file that holds the very record
  // already, nothing is written, so a write fault cannot make it fail.
  const auto encoded_edit = program::EncodeConfigRecord(e);
  const bool already_there =
      old && std::equal(old->begin(), old->end(), encoded_edit.begin(), encoded_edit.end());
  const bool must_fail = ((flags >> 3) & 7) >= 1 && ((flags >> 3) & 7) <= 3 && !already_there;

  const program::SettingsFileResult saved = program::SaveSettings(dos, state);
  const auto now = ReadIfFile(target);
  if (must_fail || as_directory) {
    FUZZ_CHECK(!saved.ok());
    FUZZ_CHECK(now == old);
    FUZZ_CHECK(Entries(dir) == entries_before);
  } else {
    FUZZ_CHECK(saved.ok());
    const auto encoded = program::EncodeConfigRecord(e);
    FUZZ_CHECK(now && std::equal(now->begin(), now->end(), encoded.begin(), encoded.end()));
    FUZZ_CHECK(Entries(dir) == std::max<size_t>(entries_before, 1));
  }
  return 0;
}
