/*
 * Checks that TakeHostChoice picks the terminal or window host from the command-line options and
 * the RORE_HOST value. It also checks that it takes its own options out of the argument list and
 * leaves the rest in order. Options win over the environment, and `--screenshot` also selects the
 * window.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "hosts/host_choice.h"

namespace rore::host {
namespace {

TEST(HostChoiceTest, OptionsAndTheEnvironmentChooseTheHost) {
  // One table row: `env` is nullptr for an unset variable. `rest` is the argument list expected
  // after the call.
  struct Case {
    std::vector<std::string_view> args;
    const char* env;
    bool window;
    std::string screenshot;
    std::vector<std::string_view> rest;
    std::string error;
  };
  const Case cases[] = {
      {{}, nullptr, false, "", {}, ""},
      {{"--window"}, nullptr, true, "", {}, ""},
      {{"--screenshot", "form.png"}, nullptr, true, "form.png", {}, ""},
      {{"--screenshot=form.png", "--file", "a"}, nullptr, true, "form.png", {"--file", "a"}, ""},
      {{"--screenshot="}, nullptr, false, "", {}, "--screenshot needs a file name"},
      {{"--help", "--window", "x"}, nullptr, true, "", {"--help", "x"}, ""},
      {{}, "window", true, "", {}, ""},
      {{}, "terminal", false, "", {}, ""},
      {{}, "", false, "", {}, ""},
      {{"--window"}, "terminal", true, "", {}, ""},
      {{}, "sdl", false, "", {}, "RORE_HOST must be terminal or window, not \"sdl\""},
      {{"--screenshot"}, nullptr, false, "", {"--screenshot"}, "--screenshot needs a file name"},
      {{"--screenshot", ""}, nullptr, false, "", {"--screenshot", ""}, "--screenshot needs a file name"},
  };
  for (const Case& c : cases) {
    // TakeHostChoice edits the list in place, so each row works on its own copy.
    std::vector<std::string_view> args = c.args;
    const HostChoice choice = TakeHostChoice(args, c.env);
    // Labels failures with the first argument and the variable, e.g. "--help env unset".
    const std::string what = (c.args.empty() ? std::string("(none)") : std::string(c.args.front())) + " env " +
                             (c.env ? c.env : "unset");
    EXPECT_EQ(choice.error, c.error) << what;
    // For rows that expect an error, only the message is compared.
    if (!c.error.empty()) continue;
    EXPECT_EQ(choice.window, c.window) << what;
    EXPECT_EQ(choice.screenshot, c.screenshot) << what;
    EXPECT_EQ(args, c.rest) << what;
  }
}

}  // namespace
}  // namespace rore::host
