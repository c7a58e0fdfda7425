#include "hosts/web/web_run.h"

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <exception>
#include <optional>
#include <string>

#include "hosts/window/console_font.h"
#include "hosts/terminal/terminal_text.h"
#include "pc/adapter_traits.h"
#include "hosts/web/web_host.h"
#include "pc/profile.h"

// clang-format off
// Puts the page's settings file in place for a run and names its adapter.
EM_JS(void, rore_page_begin_run, (char* adapter, int adapter_size), {
  stringToUTF8(RoreroviPage.beginRun(), adapter, adapter_size);
});
EM_JS(void, rore_page_run_ended, (const char* closing, const char* report, int exit_code), {
  RoreroviPage.runEnded(UTF8ToString(closing), UTF8ToString(report), exit_code);
});
// The adapters the page offers, one name a line, and the one a run gets unless chosen.
EM_JS(void, rore_page_adapters, (const char* names, const char* chosen), {
  RoreroviPage.setAdapters(UTF8ToString(names).split("\n"), UTF8ToString(chosen));
});
EM_JS(void, rore_page_failed, (const char* message), {
  RoreroviPage.failed(UTF8ToString(message));
});
// clang-format on

namespace rore::host {
namespace {
// Where the module holds the console fonts (embedded at link time).
constexpr const char* kFontDir = "/fonts";
// The program's current directory, where the page puts the settings file
// (page.js names it too): the program finds it there as in a DOS directory.
// The DOS file service works there as it stands: emscripten's memory file
// system has no unnamed files (a new file is made under its name) and grants
// every lock, which is sound on a page, where one program runs at a time and
// nothing else can reach the file until the run has ended.
constexpr const char* kWorkDir = "/dos";
}  // namespace

int RunInPage(const std::function<RunOutcome(pc::Machine&)>& program) {
  std::string error;
  std::optional<FontSet> fonts = LoadConsoleFonts(kFontDir, error);
  if (!fonts) {
    rore_page_failed(error.c_str());
    return 1;
  }
  ::mkdir(kWorkDir, 0777);
  if (::chdir(kWorkDir) != 0) {
    rore_page_failed("cannot make the program's directory");
    return 1;
  }
  std::string names;
  for (const pc::AdapterTraits& traits : pc::AllAdapterTraits()) names += std::string(traits.name) + "\n";
  names.pop_back();
  rore_page_adapters(names.c_str(), std::string(pc::TraitsOf(pc::Profile{}.adapter).name).c_str());
  WebHost host(std::move(*fonts));
  for (;;) {
    host.BeginRun();
    std::array<char, 32> name{};
    rore_page_begin_run(name.data(), name.size());
    pc::Profile profile;
    if (const auto adapter = pc::AdapterByName(name.data())) profile.adapter = *adapter;
    RunOutcome outcome{1, {}};
    std::string closing;
    try {
      pc::Machine pc(profile, host);
      try {
        outcome = program(pc);
        closing = ClosingText(pc);
      } catch (const pc::CloseRequested&) {
        outcome = RunOutcome{0, {}};
      }
    } catch (const std::exception& e) {
      outcome = RunOutcome{1, e.what()};
    }
    if (host.restart_requested()) continue;  // the page started another run
    rore_page_run_ended(closing.c_str(), outcome.error_report.c_str(), outcome.exit_code);
    host.AwaitRestart();
  }
}

}  // namespace rore::host
