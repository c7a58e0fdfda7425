#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace rore::menus {

// The toolkit's menu variables: the application configures a menu through
// them before a screen call and reads the outcome after it.
struct MenuVars {
  bool MenuPending = false;
  bool MenusEnabled = true;
  int16_t MenuChoice = 1;
  uint16_t MenuChoiceNumber = 0;
  uint8_t MenuChoiceKey = 0;
  std::string MenuChoiceText;
  uint8_t MenuKey = 0;
  bool MenuExit = false;
  bool MenuEscAllowed = true;
  bool MenuSideExit = true;
  bool MenuBarExit = true;
  uint8_t MenuTimeout = 0;
  std::string MenuHotKeys;
  bool MenuHotKeyHit = false;
  std::function<void()> MenuStepProc;
  std::function<void()> MenuHotKeyProc;
  std::function<void()> MenuIdleProc;
  uint8_t MenuAttr = 0x70;
};

}  // namespace rore::menus
