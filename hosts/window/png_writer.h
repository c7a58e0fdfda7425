#pragma once
#include <string>

#include "hosts/window/window_render.h"

namespace rore::host {

// Writes `frame` as an 8-bit RGB PNG file. False with a reason in `error`
// when the file cannot be written (a partial file is removed).
bool WritePng(const std::string& path, const Frame& frame, std::string& error);

}  // namespace rore::host
