// sqzlib's FILE: `sqzlib list FILE` and `sqzlib show NAME FILE` on arbitrary
// file contents, read as a screen library and as a screen source (.scr);
// `sqzlib build` of the same bytes as a source.
//
// Input: the name to show (a length byte, then its bytes); the file's bytes.
//
// Checks: sqzlib ends with one of its exit codes; a library read as whole has
// every entry inside it. A source that fails to build leaves no library file
// and gives one error line FILE:LINE:COLUMN; one that builds gives a valid
// library, and each of its screens written back as source reads back as the
// same screen.
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/rig.h"
#include "fuzz/temp_dir.h"
#include "screens/lib_format.h"
#include "tools/screen_source.h"
#include "tools/sqzlib_commands.h"

using namespace rore;

namespace {

bool IsExitCode(int code) {
  return code == tools::kExitOk || code == tools::kExitFailed || code == tools::kExitUsage;
}

void ReadAsSource(std::string_view name, std::span<const uint8_t> file) {
  const std::filesystem::path src = fuzz::TempDir() / "SCREENS.scr";
  const std::filesystem::path lib = fuzz::TempDir() / "OUT.sl";
  fuzz::WriteWholeFile(src, file.data(), file.size());
  std::error_code ec;
  std::filesystem::remove(lib, ec);
  const std::string src_text = src.string(), lib_text = lib.string();

  std::ostringstream out, err;
  const std::string_view show[] = {"show", name, src_text};
  FUZZ_CHECK(IsExitCode(tools::RunSqzlib(show, out, err)));

  std::ostringstream build_err;
  const std::string_view build[] = {"build", lib_text, src_text};
  const int built = tools::RunSqzlib(build, out, build_err);
  const std::optional<std::vector<uint8_t>> written = fuzz::ReadIfFile(lib);
  if (built != tools::kExitOk) {
    FUZZ_CHECK(built == tools::kExitFailed);
    FUZZ_CHECK(!written);
    const std::string e = build_err.str();
    FUZZ_CHECK(!e.empty() && e.find('\n') == e.size() - 1);
    return;
  }
  FUZZ_CHECK(written && screens::ReadLibrary(*written).info);

  const std::string text(reinterpret_cast<const char*>(file.data()), file.size());
  const tools::SourceParse parsed = tools::ParseScreenSource(text);
  FUZZ_CHECK(!parsed.error);
  for (const tools::SourceScreen& s : parsed.screens) {
    const tools::SourceParse again = tools::ParseScreenSource(tools::WriteScreenSource(s));
    FUZZ_CHECK(!again.error && again.screens.size() == 1 && again.screens[0] == s);
  }
}

}  // namespace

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
  FUZZ_CHECK(IsExitCode(tools::RunSqzlib(show, out, err)));

  const screens::LibraryRead read = screens::ReadLibrary(file);
  if (read.info) {
    for (const auto& e : read.info->entries) {
      FUZZ_CHECK(e.offset <= file.size() && e.size <= file.size() - e.offset);
    }
  }

  ReadAsSource(name, file);
  return 0;
}
