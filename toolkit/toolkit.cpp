/*
 * Builds each toolkit unit in member order, starting the keyboard and video through helpers that
 * return them already started. It then points the renderer's menu hook at the menu engine.
 */
#include "toolkit/toolkit.h"

#include "screens/screen_library.h"

namespace rore::toolkit {
namespace {

input::KeyboardUnit StartKeyboard(pc::Machine& machine) {
  input::KeyboardUnit keyboard(machine);
  keyboard.InitKeyboard();
  return keyboard;
}

video::Video StartVideo(pc::Machine& machine) {
  video::Video video(machine);
  video.Startup();
  return video;
}

}  // namespace

Toolkit::Toolkit(pc::Machine& machine, std::span<const uint8_t> library)
    : pc(machine),
      console(machine),
      keyboard(StartKeyboard(machine)),
      direct(machine, console),
      field(machine, console),
      video(StartVideo(machine)),
      windows(video, console),
      rows(video, console),
      renderer(video, rows, menu_vars),
      menus(machine, console, video, menu_vars),
      library_(library) {
  // The renderer calls back into this toolkit's menu engine through the hook.
  renderer.RunScreenMenu = [this](uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
    menus.RunScreenMenu(left, top, right, bottom);
  };
}

bool Toolkit::PopLibMem(std::string_view name) {
  return screens::PopLibMem(renderer, library_, name);
}

void Toolkit::WaitAndSwallowKeys() {
  // Spins until a key arrives, then drains every queued key.
  while (!console.KeyPressed()) {
  }
  while (console.KeyPressed()) console.ReadKey();
}

}  // namespace rore::toolkit
