#include "menu_demo.h"

#include "demo_library.h"
#include <rorerovi/screens/screen_library.h>

namespace rore::examples {
namespace {

constexpr uint8_t kOutcomeAttr = 0x0E;  // yellow on black

video::Video StartVideo(pc::Machine& pc) {
  video::Video video(pc);
  video.Startup();
  return video;
}

}  // namespace

std::string OutcomeLine(std::string_view label, const menus::MenuVars& vars) {
  std::string line(label);
  line += ": key=" + std::to_string(vars.MenuKey);
  line += " choice=" + std::to_string(vars.MenuChoice);
  line += " number=" + std::to_string(vars.MenuChoiceNumber);
  line += " hot=";
  line += static_cast<char>(vars.MenuChoiceKey);
  line += " text=" + vars.MenuChoiceText;
  return line;
}

MenuDemo::MenuDemo(pc::Machine& pc)
    : console_(pc),
      direct_(pc, console_),
      video_(StartVideo(pc)),
      rows_(video_, console_),
      renderer_(video_, rows_, vars_),
      engine_(pc, console_, video_, vars_) {
  renderer_.RunScreenMenu = [this](uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
    engine_.RunScreenMenu(left, top, right, bottom);
  };
  renderer_.ShadowOn();
}

DemoResult MenuDemo::Run() {
  DemoResult result;

  // Each menu starts on its first choice.
  vars_.MenuChoice = 1;
  screens::PopLibMem(renderer_, DemoLibrary(), "demolist");
  result.list = OutcomeLine("list", vars_);
  direct_.WriteAt(result.list, kOutcomeColumn, kListOutcomeRow, kOutcomeAttr);

  vars_.MenuChoice = 1;
  screens::PopLibMem(renderer_, DemoLibrary(), "demobar");
  result.bar = OutcomeLine("bar", vars_);
  direct_.WriteAt(result.bar, kOutcomeColumn, kBarOutcomeRow, kOutcomeAttr);
  console_.Delay(kShowOutcomeMs);

  console_.RestoreStartupAttr();
  console_.ClrScr();
  console_.WriteLn(result.list);
  console_.WriteLn(result.bar);
  return result;
}

}  // namespace rore::examples
