#pragma once
#include <string>
#include <string_view>

namespace rore::files {

// An open descriptor, closed with its owner.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Where a path leads: its directory held open (so that nothing can swap a
// component once it was checked) and the last component's name in it, which
// may not exist yet and is never a symbolic link that was followed.
struct WalkedPath {
  int error = 0;          // errno when the path cannot be walked
  std::string refusal;    // why a link was not followed (error is then EACCES)
  UniqueFd dir;
  std::string base;
  std::string path;       // the name walked to, for comparing two walks
};

// Walks `path` one component at a time, following symbolic links as
// protected-symlinks systems do, for every component and whether or not the
// kernel enforces it: a link that lies in a sticky, world-writable directory
// (such as /tmp) is followed only when this user or the directory's owner
// owns it. Each directory is opened without following a link, so what was
// checked is what is used.
WalkedPath WalkPath(std::string_view path);

}  // namespace rore::files
