#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "program/config_record.h"
#include "program/program.h"
#include "hosts/terminal/terminal_text.h"
#include "hosts/window/window_host.h"
#include "menu_demo.h"

// The window host in this process, on SDL's dummy video driver (no display)
// and its disk audio driver (the sound goes to a file). Keys are SDL key
// events pushed at the program's key reads.
namespace rore::host {
namespace {

namespace fs = std::filesystem;

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("rore-window-host-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    before_ = fs::current_path();
    fs::current_path(dir_);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir_ / "sound.raw").c_str(), 1);
    // A settings file with the defaults, so that the program starts without
    // its one-second notice.
    const program::ConfigRecordBytes bytes = program::EncodeConfigRecord(program::DefaultConfigRecord());
    std::ofstream(dir_ / "TLSET.CFG", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    defaults_ = ReadFile("TLSET.CFG");
  }
  void TearDown() override {
    host_.reset();
    SDL_Quit();
    fs::current_path(before_);
    fs::remove_all(dir_);
  }

  // Opens the host, or skips the test with the reason.
  bool Open(bool sound) {
    WindowOptions options;
    options.sound = sound;
    std::string error;
    host_ = WindowHost::Open(options, pc::Adapter::kVgaColor, error);
    reason_ = error;
    if (!host_) return false;
    host_->on_wait = [this](pc::Machine&, pc::WaitKind kind) {
      if (kind != pc::WaitKind::kKeyRead || next_ >= script_.size()) return;
      SDL_Event event{};
      if (script_[next_] == SDL_SCANCODE_UNKNOWN) {
        event.type = SDL_QUIT;  // the window's close button
      } else {
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = script_[next_];
      }
      ++next_;
      SDL_PushEvent(&event);
    };
    return true;
  }

  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // Keys that change Normal Status/Header to 70: Down, Enter, 7, 0, Enter.
  const std::vector<SDL_Scancode> kChange{SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN, SDL_SCANCODE_7, SDL_SCANCODE_0,
                                          SDL_SCANCODE_RETURN};
  static constexpr SDL_Scancode kClose = SDL_SCANCODE_UNKNOWN;

  fs::path dir_, before_;
  std::string defaults_;
  std::string reason_;
  std::unique_ptr<WindowHost> host_;
  std::vector<SDL_Scancode> script_;
  size_t next_ = 0;
};

TEST_F(WindowHostTest, WithoutADisplayNoInvisibleWindowOpens) {
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(name);
  if (!Open(false) && reason_.find("console font") != std::string::npos) GTEST_SKIP() << reason_;
  EXPECT_EQ(host_, nullptr);
  EXPECT_NE(reason_.find("no display"), std::string::npos) << reason_;
}

TEST_F(WindowHostTest, TheCloseButtonAnswersTheSavePromptWithNo) {
  if (!Open(false)) GTEST_SKIP() << "no window host here: " << reason_;
  script_ = kChange;
  script_.push_back(kClose);
  pc::Machine pc(pc::Profile{}, *host_);
  const program::ProgramResult result = program::RunProgram(pc);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(next_, script_.size());
  EXPECT_EQ(ReadFile("TLSET.CFG"), defaults_) << "nothing saved";
  EXPECT_NE(ClosingText(pc).find("Configuration not saved"), std::string::npos) << ClosingText(pc);
}

TEST_F(WindowHostTest, ClosingInThePickerEndsTheProgramUnsaved) {
  if (!Open(false)) GTEST_SKIP() << "no window host here: " << reason_;
  // Row 3's picker is open with "9" typed: the close types nothing into it.
  script_ = {SDL_SCANCODE_RETURN, SDL_SCANCODE_9, kClose};
  pc::Machine pc(pc::Profile{}, *host_);
  const program::ProgramResult result = program::RunProgram(pc);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(ReadFile("TLSET.CFG"), defaults_);
  EXPECT_EQ(ClosingText(pc), "Configuration not saved....\n");
}

TEST_F(WindowHostTest, AToolkitProgramThatPollsForKeysSeesTheCloseOncePerClick) {
  if (!Open(false)) GTEST_SKIP() << "no window host here: " << reason_;
  // The menu demo tests for keys in a loop: a close click reaches it as
  // pc::CloseRequested at its next key test, with no key typed for it.
  int clicks = 0;
  host_->on_wait = [&clicks](pc::Machine&, pc::WaitKind) {
    if (clicks == 2) return;
    ++clicks;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  };
  pc::Machine pc(pc::Profile{}, *host_);
  examples::MenuDemo demo(pc);
  EXPECT_THROW(demo.Run(), pc::CloseRequested);
  EXPECT_TRUE(pc.keyboard().BufferEmpty());
  // Caught, the run goes on; the second click is a second request.
  EXPECT_THROW(demo.Run(), pc::CloseRequested);
  EXPECT_EQ(clicks, 2);
}

TEST_F(WindowHostTest, KeysFromTheWindowEditAndSaveTheSettings) {
  if (!Open(false)) GTEST_SKIP() << "no window host here: " << reason_;
  script_ = kChange;
  script_.insert(script_.end(), {SDL_SCANCODE_END, SDL_SCANCODE_Y});
  pc::Machine pc(pc::Profile{}, *host_);
  EXPECT_EQ(program::RunProgram(pc).exit_code, 0);
  const std::string saved = ReadFile("TLSET.CFG");
  ASSERT_EQ(saved.size(), defaults_.size());
  std::string want = defaults_;
  want[0] = 70, want[1] = 0;  // the first colour word: Normal Status/Header
  EXPECT_EQ(saved, want);
  EXPECT_EQ(host_->shown().width, 80 * 9 + 2 * kBorderDots) << "a picture was shown";
}

// Runs of sound in 16-bit mono samples: where each starts, how long it
// lasts, and how often it changes sign.
struct SoundRun {
  size_t start = 0, length = 0, sign_changes = 0;
};

std::vector<SoundRun> FindRuns(const std::vector<int16_t>& samples) {
  std::vector<SoundRun> runs;
  bool in_run = false;
  int last_sign = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const int sign = samples[i] > 0 ? 1 : samples[i] < 0 ? -1 : 0;
    if (sign == 0) {
      in_run = false;
      continue;
    }
    if (!in_run) {
      runs.push_back({i, 0, 0});
      in_run = true;
    } else if (sign != last_sign) {
      ++runs.back().sign_changes;
    }
    ++runs.back().length;
    last_sign = sign;
  }
  return runs;
}

TEST_F(WindowHostTest, TheSavePromptsTwoTonesReachTheAudioDevice) {
  if (!Open(true)) GTEST_SKIP() << "no window host here: " << reason_;
  if (!host_->sound_note().empty()) GTEST_SKIP() << "no disk audio: " << host_->sound_note();
  script_ = kChange;
  script_.insert(script_.end(), {SDL_SCANCODE_END, SDL_SCANCODE_N});
  pc::Machine pc(pc::Profile{}, *host_);
  EXPECT_EQ(program::RunProgram(pc).exit_code, 0);
  host_->Close();  // the queue plays out into the file
  ASSERT_EQ(pc.speaker().log().size(), 2u);

  const std::string raw = ReadFile(dir_ / "sound.raw");
  std::vector<int16_t> samples(raw.size() / 2);
  std::memcpy(samples.data(), raw.data(), samples.size() * 2);
  const std::vector<SoundRun> runs = FindRuns(samples);
  // The two 100 ms tones follow each other without a pause: one run of
  // 200 ms at 800 Hz (two sign changes a period).
  ASSERT_EQ(runs.size(), 1u) << "silence apart from the prompt's tones";
  const double rate = SpeakerSound::kSampleRate;
  const double ms = runs[0].length * 1000.0 / rate;
  const double hz = runs[0].sign_changes / 2.0 / (runs[0].length / rate);
  EXPECT_NEAR(ms, 200.0, 1.0);
  EXPECT_NEAR(hz, 800.0, 8.0);
  // The tones' own lengths on the host's clock: a delay that wakes late
  // still ends on time there, give or take the clock's millisecond.
  for (const pc::Tone& tone : pc.speaker().log()) {
    EXPECT_EQ(tone.hz, 800u);
    EXPECT_NEAR(static_cast<double>(tone.stop_ms - tone.start_ms), 100.0, 2.0);
  }
}

}  // namespace
}  // namespace rore::host
