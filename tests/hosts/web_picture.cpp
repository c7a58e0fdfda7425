// web_picture DIR OUT: the window host's picture of rorerovi's form, as the
// web page's canvas must show it. Runs the program in DIR (where it finds
// TLSET.CFG, or starts from the defaults) on a VGA PC until it first waits
// for a key, and writes that screen as the window host draws it (its
// renderer and console fonts, the monitor's 4:3, at 1x) in each of the
// card's four blink phases: OUT-<text><cursor>.png, 1 shown, 0 hidden.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "program/program.h"
#include "hosts/window/console_font.h"
#include "hosts/window/png_writer.h"
#include "hosts/window/window_render.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace {

using namespace rore;

// Time passes only in delays; the first wait for a key ends the run.
class PictureHost : public pc::Host {
 public:
  PictureHost(const host::FontSet& fonts, std::string out) : fonts_(fonts), out_(std::move(out)) {}

  void Wait(pc::Machine& pc, pc::WaitKind kind, uint32_t ms) override {
    if (kind == pc::WaitKind::kDelay) {
      now_ += ms;
      return;
    }
    if (kind != pc::WaitKind::kKeyRead && !(kind == pc::WaitKind::kKeyTest && ms > 0)) return;
    for (const bool text_on : {true, false}) {
      for (const bool cursor_on : {true, false}) {
        const host::Frame frame = host::RenderScreen(pc, fonts_, {text_on, cursor_on}, host::Phosphor::kGreen);
        const host::PictureSize picture = host::PictureFor(frame.width, frame.height, pc.profile().adapter, false);
        const std::string path = out_ + "-" + (text_on ? "1" : "0") + (cursor_on ? "1" : "0") + ".png";
        std::string error;
        if (!host::WritePng(path, host::Scaled(frame, picture), error)) {
          std::fprintf(stderr, "web_picture: %s\n", error.c_str());
          failed = true;
        }
      }
    }
    written = true;
    throw pc::CloseRequested();
  }
  uint64_t Now() const override { return now_; }

  bool written = false;
  bool failed = false;

 private:
  const host::FontSet& fonts_;
  std::string out_;
  uint64_t now_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: web_picture DIR OUT\n");
    return 2;
  }
  std::string error;
  const std::optional<host::FontSet> fonts = host::LoadConsoleFonts(host::kConsoleFontDir, error);
  if (!fonts) {
    std::fprintf(stderr, "web_picture: %s\n", error.c_str());
    return 1;
  }
  const std::string out = argv[2][0] == '/' ? argv[2] : std::string(getcwd(nullptr, 0)) + "/" + argv[2];
  if (chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  PictureHost host(*fonts, out);
  pc::Machine pc(pc::Profile{}, host);
  program::RunProgram(pc);
  if (!host.written) std::fprintf(stderr, "web_picture: the program never waited for a key\n");
  return host.written && !host.failed ? 0 : 1;
}
