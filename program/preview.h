#pragma once
#include "program/program_state.h"
#include "toolkit/toolkit.h"

namespace rore::program {

// F5 on the form: the "display" frame with the reader's screen painted in the
// chosen colours (BaseSettings, first brought up to date when a setting has
// changed), until a key is pressed; then the form comes back.
void ShowPreview(toolkit::Toolkit& toolkit, ProgramState& state);

}  // namespace rore::program
