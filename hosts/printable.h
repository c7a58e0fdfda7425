#pragma once
#include <string>
#include <string_view>

// The one escaper for every message the programs write to standard error or
// output about their arguments, environment and files.
namespace rore::host {

// `text` as it may be shown in a message on a terminal: control characters
// (C0, DEL, C1), backslashes and bytes that are not text become escapes such
// as \x1b, \n and \\, so that an argument, a variable's value or a file name
// can neither drive the terminal nor put a malformed sequence into a line.
// With `utf8`, whole UTF-8 sequences of printable characters stay as they
// are; without, every byte from 80h up is escaped (the locale's encoding is
// then not known to be UTF-8, and ASCII is safe in all of them).
std::string Printable(std::string_view text, bool utf8);

// The same for the current locale (LC_CTYPE): UTF-8 kept where it is UTF-8.
std::string Printable(std::string_view text);

// Takes the locale the environment names (LC_ALL, LC_*, LANG) for the two
// categories the programs use: characters (LC_CTYPE) and the system's
// messages (LC_MESSAGES, as strerror words them). The rest stay "C": nothing
// here formats numbers, dates or money, and each category costs a file to
// load. Where either cannot be had, both stay "C".
void UseEnvironmentLocale();

// The locale's character encoding, as nl_langinfo(CODESET) names it.
std::string LocaleCodeset();
bool LocaleIsUtf8();

}  // namespace rore::host
