#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "input/field_input.h"
#include "input/keyboard.h"
#include "menus/menu_engine.h"
#include "menus/menu_vars.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "screens/sqz_renderer.h"
#include "video/direct_output.h"
#include "video/text_rows.h"
#include "video/video.h"
#include "video/window_stack.h"

namespace rore::toolkit {

// The screen toolkit's units, one object each, as a program on it starts
// them: they start as they are constructed, in the order of the members: the console runtime, the keyboard
// unit, direct output, field input, then the screen toolkit (video settings,
// window stack, text rows, menu variables, the SQZ renderer with the menu
// engine hooked in).
class Toolkit {
 public:
  // `library` is the program's screen library (sqzlib's output), which
  // PopLibMem draws from; it must outlive the toolkit.
  Toolkit(pc::Machine& machine, std::span<const uint8_t> library);
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  // Draws the named screen of the screen library and runs its menu, if it
  // has one; false when the library has no such screen.
  bool PopLibMem(std::string_view name);

  // Waits until a key is available, then reads and throws away every key that
  // waits, so none of them reaches whoever reads keys next.
  void WaitAndSwallowKeys();

  pc::Machine& pc;
  pc::Console console;
  input::KeyboardUnit keyboard;
  video::DirectOutput direct;
  input::FieldInput field;
  video::Video video;
  video::WindowStack windows;
  video::TextRows rows;
  menus::MenuVars menu_vars;
  screens::SqzRenderer renderer;
  menus::MenuEngine menus;

 private:
  std::span<const uint8_t> library_;
};

}  // namespace rore::toolkit
