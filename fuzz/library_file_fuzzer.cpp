// sqzlib's FILE: `sqzlib list FILE` and `sqzlib show NAME FILE` on arbitrary
// file contents.
//
// Input: the name to show (a length byte, then its bytes); the file's bytes.
//
// Checks: sqzlib ends with one of its exit codes; a library read as whole has
// every entry inside it.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/rig.h"
#include "fuzz/temp_dir.h"
#include "screens/lib_format.h"
#include "tools/sqzlib_commands.h"

using namespace rore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::string name = in.CountedText();
  const auto file = in.Rest();

  const std::filesystem::path path = fuzz::TempDir() / "SCREENS.LIB";
  fuzz::WriteWholeFile(path, file.data(), file.size());
  const std::string path_text = path.string();

  std::ostringstream out, err;
  const std::string_view list[] = {"list", path_text};
  const int listed = tools::RunSqzlib(list, out, err);
  FUZZ_CHECK(listed == tools::kExitOk || listed == tools::kExitFailed);

  const std::string_view show[] = {"show", name, path_text};
  const int shown = tools::RunSqzlib(show, out, err);
  FUZZ_CHECK(shown == tools::kExitOk || shown == tools::kExitFailed || shown == tools::kExitUsage);

  const screens::LibraryRead read = screens::ReadLibrary(file);
  if (read.info) {
    for (const auto& e : read.info->entries) {
      FUZZ_CHECK(e.offset <= file.size() && e.size <= file.size() - e.offset);
    }
  }
  return 0;
}
