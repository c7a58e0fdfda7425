#pragma once

namespace rore::host {

// Shuts standard error (file descriptor 2) for its lifetime. Libraries that
// look for a sound device or a display write their search to it line by line
// (ALSA's "cannot find card", a missing XDG_RUNTIME_DIR); what went wrong
// comes back through SDL_GetError, and the caller says it once, if at all.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;  // the descriptor standard error had, to put back
};

}  // namespace rore::host
