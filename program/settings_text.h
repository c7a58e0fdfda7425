#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "hosts/printable.h"

// The settings' texts on the command line. The record holds code page 437
// codes; the command line shows and takes them as characters of the locale's
// encoding (LC_CTYPE), with two escapes for what a line or the locale cannot
// carry:
//   \\     a backslash
//   \xNN   the code NN (two hexadecimal digits), whatever it is
// Shown escaped: a backslash, the control codes 00h-1Fh and 7Fh, FFh (which
// looks like a space), a space at either end of the text (so that a reader of
// lines that trims them loses nothing), and any code whose character the
// locale cannot write. What is shown reads back as the same codes.
namespace rore::program {

// Codes as a line shows them, escaped as above.
std::string ShowSettingText(std::string_view codes);

// A typed text as codes; nullopt with one line in `error` for a malformed
// escape, bytes the locale does not read as characters, or a character that
// code page 437 lacks. A control character typed as itself is its own code.
std::optional<std::string> ReadSettingText(std::string_view text, std::string& error);

// The codes as a JSON string, quotes included: control codes as \u00NN, the
// others as their characters, written as UTF-8 when `utf8`, else as \uNNNN.
std::string JsonSettingText(std::string_view codes, bool utf8);

}  // namespace rore::program
