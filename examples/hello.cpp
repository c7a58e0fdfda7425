// toolkit-hello: a screen drawn in screens/hello.scr, its menu, a field to
// edit and a key to read, on the screen toolkit in this terminal.
#include <cstdint>
#include <span>
#include <string>

#include <rorerovi/hosts/terminal/terminal_run.h>
#include <rorerovi/input/field_input.h>
#include <rorerovi/input/keyboard.h>
#include <rorerovi/menus/menu_engine.h>
#include <rorerovi/screens/screen_library.h>
#include <rorerovi/video/direct_output.h>
#include <rorerovi/video/text_rows.h>

namespace hello {
std::span<const uint8_t> Screens();  // built by sqzlib from screens/hello.scr
}

int main() {
  using namespace rore;
  return host::RunInTerminal("toolkit-hello", [](pc::Machine& pc) {
    pc::Console console(pc);
    video::DirectOutput direct(pc, console);
    video::Video video(pc);
    video.Startup();
    video::TextRows rows(video, console);
    menus::MenuVars vars;
    screens::SqzRenderer renderer(video, rows, vars);
    menus::MenuEngine engine(pc, console, video, vars);
    renderer.RunScreenMenu = [&](uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
      engine.RunScreenMenu(left, top, right, bottom);
    };
    input::KeyboardUnit keyboard(pc);
    keyboard.InitKeyboard();
    input::FieldInput field(pc, console);

    std::string name = "stranger";
    vars.MenuChoice = 1;
    while (true) {
      screens::PopLibMem(renderer, hello::Screens(), "hello");  // draws it and runs its menu
      if (vars.MenuChoiceNumber == 1) {                         // Type your name
        console.GotoXY(28, 14);
        name = field.EditLine(30, "", name, 1);
      } else if (vars.MenuChoiceNumber == 2) {                  // Say hello
        direct.WriteAt("Hello, " + name + "! (any key)", 22, 15, 0x1E);
        keyboard.ReadKeyCode();
      } else {                                                  // Quit, or Esc
        break;
      }
    }
    console.RestoreStartupAttr();
    console.ClrScr();
    console.WriteLn("Goodbye, " + name + ".");
    return host::RunOutcome{};
  });
}
