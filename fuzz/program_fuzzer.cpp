// The whole program on the scripted host: start-up, the settings file, the
// form with its help screen, colour chart and preview, the save prompt and
// the save, on arbitrary keys, ending when the keys run out.
//
// Input: a profile byte (rig.h); a flags byte (bit 0 a TLSET.CFG exists;
// bits 1-3 a fault for the save: 1 the write fails at a byte, 2 a full disk,
// 3 the flush fails, 4 the rename fails, others none); the fault's byte
// position; the file's contents (a length byte, then the bytes); the keys
// (key_script.h) to the end.
//
// Checks: a file shorter than a record ends the run with error 100 and a
// report; a run that ends otherwise ends with 0, or after a failed save with
// the error and a closing line that says so; the settings file is either as
// it was or a whole record, and as it was whenever a save could not succeed;
// no temporary file is left; nothing is written outside the screen areas and
// the heap of the PC's memory; no BIOS call is one the PC does not model.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "program/config_record.h"
#include "program/program.h"
#include "fuzz/key_script.h"
#include "fuzz/rig.h"
#include "fuzz/temp_dir.h"

using namespace rore;
namespace fs = std::filesystem;

namespace {

using fuzz::ReadIfFile;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fs::current_path(fuzz::TempDir());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const pc::Profile profile = fuzz::ProfileFromByte(in.Byte());
  const uint8_t flags = in.Byte();
  const size_t fault_at = in.Byte() % program::kConfigRecordSize;
  const auto file = in.Counted();

  const fs::path dir = fuzz::TempDir();
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  const fs::path settings = dir / "TLSET.CFG";
  const bool present = (flags & 1) != 0;
  if (present) fuzz::WriteWholeFile(settings, file.data(), file.size());
  const auto old = ReadIfFile(settings);

  host::ScriptedHost host;
  host.idle_limit_ms = fuzz::kIdleLimitMs;
  fuzz::AddKeyScript(host, in.Rest());
  pc::Machine machine(profile, host);
  machine.dos().SetEnv("PATH", "");
  pc::DosFaults& faults = machine.dos().faults();
  const int fault = (flags >> 1) & 7;
  switch (fault) {
    case 1: faults.fail_write_at = fault_at; break;
    case 2: faults.disk_free = fault_at; break;
    case 3: faults.fail_flush = true; break;
    case 4: faults.locks.no_flock = true; break;  // record locks in its place
    default: break;
  }
  const bool save_fails = fault >= 1 && fault <= 3;
  fuzz::MemoryGuard guard;
  guard.Arm(machine, fuzz::HeapEnd(profile));

  program::ProgramResult result;
  bool ended = true;
  try {
    result = program::RunProgram(machine);
  } catch (const host::ScriptExhausted&) {
    ended = false;
  }
  guard.Check(machine);
  FUZZ_CHECK(machine.UnknownCalls().empty());  // every BIOS call it makes is one the PC models

  const auto now = ReadIfFile(settings);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  FUZZ_CHECK(entries <= 1);
  if (!ended) {
    FUZZ_CHECK(now == old);  // the save comes after the last key read
    return 0;
  }
  FUZZ_CHECK(result.exit_code == machine.dos().exit_code());
  if (present && file.size() < program::kConfigRecordSize) {
    FUZZ_CHECK(result.exit_code == 100);
    FUZZ_CHECK(!result.error_report.empty());
    FUZZ_CHECK(now == old);
    return 0;
  }
  FUZZ_CHECK(result.error_report.empty());
  if (now != old) {
    FUZZ_CHECK(!save_fails);
    FUZZ_CHECK(now && now->size() == program::kConfigRecordSize);
    FUZZ_CHECK(result.exit_code == 0);
  }
  if (result.exit_code != 0) {
    FUZZ_CHECK(save_fails);
    FUZZ_CHECK(host::RowText(machine, 1, 1, 25) == "Configuration not saved: ");
  }
  return 0;
}
