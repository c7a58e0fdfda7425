/*
 * Parses the program's arguments into a CommandLine and builds its usage, version and help texts.
 * Parsing takes two passes. HelpOrVersion first looks for -h, --help or --version, so these win
 * wherever they stand. Then each argument is matched against kOptions, gets its value after "=" or
 * from the next argument, is refused if repeated, and is recorded by the option's apply function.
 * A last check refuses mixed actions and marks a lone action as kSettings. The help text takes its
 * field paragraph and examples from the settings schema and its adapter list from the adapter
 * traits.
 */
#include "program/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "pc/adapter_traits.h"
#include "program/settings_fields.h"

#ifndef RORE_VERSION
// Used when the build defines no version string.
#define RORE_VERSION "unknown"
#endif

namespace rore::program {

namespace {

// An argument as an error line quotes it, with control characters escaped.
// (Appended in turn: GCC 12 at -O3 reports a false -Wrestrict for
// "literal" + std::string.)
std::string Quoted(std::string_view arg) {
  std::string text = "\"";
  text += host::Printable(arg);
  text += '"';
  return text;
}

struct Option {
  std::string_view name;
  bool takes_value;
  // What the option does alone (kHelp, kVersion); kRun for one recorded by `apply`.
  Command alone;
  // Records the option; returns an error line, or nothing.
  std::string (*apply)(CommandLine& line, std::string_view value);
};

// Every option, in the order --help lists them.
const Option kOptions[] = {
    {"--help", false, Command::kHelp, nullptr},
    {"--version", false, Command::kVersion, nullptr},
    {"--file", true, Command::kRun,
     [](CommandLine& line, std::string_view value) {
       // An empty value, as in "--file=", is refused.
       if (value.empty()) return std::string("--file needs a file name");
       line.file = std::string(value);
       return std::string();
     }},
    {"--where", false, Command::kRun,
     [](CommandLine& line, std::string_view) {
       line.where = true;
       return std::string();
     }},
    {"--list", false, Command::kRun,
     [](CommandLine& line, std::string_view) {
       line.list = true;
       return std::string();
     }},
    {"--json", false, Command::kRun,
     [](CommandLine& line, std::string_view) {
       line.json = true;
       return std::string();
     }},
    {"--get", true, Command::kRun,
     [](CommandLine& line, std::string_view value) {
       // Any value is kept, even an empty one; nothing here checks the field name.
       line.get = std::string(value);
       return std::string();
     }},
    {"--set", true, Command::kRun,
     [](CommandLine& line, std::string_view value) {
       if (value.find('=') == std::string_view::npos) {
         // Only needs an '=' somewhere, so "=5" passes this check.
         return "--set takes NAME=VALUE, not " + Quoted(value);
       }
       // Every --set is kept, in the order given.
       line.sets.emplace_back(value);
       return std::string();
     }},
    {"--reset", false, Command::kRun,
     [](CommandLine& line, std::string_view) {
       line.reset = true;
       return std::string();
     }},
    {"--window", false, Command::kRun,
     [](CommandLine& line, std::string_view) {
       line.window = true;
       return std::string();
     }},
    {"--screenshot", true, Command::kRun,
     [](CommandLine& line, std::string_view value) {
       if (value.empty()) return std::string("--screenshot needs a file name");
       // Also turns on the window, so --screenshot falls under the same rule against actions as
       // --window.
       line.window = true;
       line.screenshot = std::string(value);
       return std::string();
     }},
};

// The one option given more than once to no harm.
constexpr std::string_view kRepeatable = "--set";

const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    // Matches the whole name exactly, so "--help=x" is not found and HelpOrVersion passes over it.
    if (option.name == name) return &option;
  }
  return nullptr;
}

CommandLine UsageError(std::string error) {
  CommandLine line;
  line.command = Command::kUsageError;
  line.error = std::move(error);
  return line;
}

// -h is the one short option, another name for --help.
std::string_view LongName(std::string_view arg) { return arg == "-h" ? std::string_view("--help") : arg; }

// The first of -h, --help and --version among the options, skipping the
// values of the options that take one; kRun when there is none.
Command HelpOrVersion(std::span<const std::string_view> args) {
  // For ["--file", "--help"] the --help is the file's value and is skipped, so the result is kRun.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = LongName(args[i]);
    const Option* option = FindOption(arg);
    if (option == nullptr) continue;  // also "--name=value"
    if (option->alone != Command::kRun) return option->alone;
    if (option->takes_value) ++i;
  }
  return Command::kRun;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  // When help or version is asked for, no other argument is checked, so errors elsewhere go
  // unreported.
  if (const Command alone = HelpOrVersion(args); alone != Command::kRun) {
    line.command = alone;
    return line;
  }
  std::vector<std::string_view> seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = LongName(args[i]);
    // Splits at the first '=', so the value may hold more: "--set=A=B" gives name "--set" and
    // value "A=B".
    const size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    const Option* option = FindOption(name);
    if (option == nullptr) {
      // A word not starting with '-' is an unexpected argument; "-x" or "--nope" is an unknown
      // option.
      return UsageError((arg.starts_with("-") ? "unknown option " : "unexpected argument ") +
                        Quoted(arg));
    }
    std::string_view value;
    if (eq != std::string_view::npos) {
      if (!option->takes_value) return UsageError(std::string(name) + " takes no value");
      value = arg.substr(eq + 1);
    } else if (option->takes_value) {
      // The next argument is taken as the value even when it looks like an option: "--get --list"
      // asks for a field named "--list".
      if (i + 1 == args.size()) return UsageError(std::string(name) + " needs a value");
      value = args[++i];
    }
    // Repeats are judged by name alone, so "--file=a --file b" is refused like two plain ones.
    if (name != kRepeatable && std::find(seen.begin(), seen.end(), name) != seen.end()) {
      return UsageError(std::string(name) + " is given twice");
    }
    seen.push_back(name);
    std::string error = option->apply(line, value);
    if (!error.empty()) return UsageError(std::move(error));
  }

  // --set and --reset together count as one action.
  const int actions = int{line.where} + int{line.list} + int{line.get.has_value()} +
                      int{!line.sets.empty() || line.reset};
  if (actions > 1) {
    return UsageError("--where, --list, --get and --set/--reset go one at a time");
  }
  if (line.json && !line.list) return UsageError("--json goes with --list");
  if (line.window && actions > 0) {
    return UsageError("--window and --screenshot go with the form, not with --where, --list, --get or --set/--reset");
  }
  // With no action the command keeps CommandLine's default.
  if (actions == 1) line.command = Command::kSettings;
  return line;
}


namespace {

// `list` broken at its spaces into lines: the first has room for `first`
// characters, the others start `indent` columns in and end by column 78.
std::string WrappedList(const std::string& list, size_t first, size_t indent) {
  // Fills lines word by word: "aa bb cc" with first 5 and indent 2 gives "aa bb\n  cc\n", since
  // "aa bb" fits exactly. A word longer than the room stays whole on a line of its own, and an
  // empty list gives "\n".
  std::string text, line;
  size_t room = first;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(' ', start);
    if (end == std::string::npos) end = list.size();
    const std::string word = list.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > room) {
      text += line + "\n" + std::string(indent, ' ');
      line.clear();
      // Lines after the first end by column 78 counting their indent.
      room = 78 - indent;
    }
    if (!line.empty()) line += ' ';
    line += word;
    start = end + 1;
  }
  return text + line + "\n";
}

// The fields' paragraph of the help, from the settings schema: the colours,
// which of them blink, and the texts by their lengths.
std::string FieldsParagraph() {
  std::string colours, blinking, texts;
  size_t blink_count = 0;
  const std::span<const SettingField> fields = SettingFields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const SettingField& field = fields[i];
    if (field.colour != nullptr) {
      colours += (colours.empty() ? "" : ", ") + std::string(field.name);
      // Blinking names are joined with " and " between each pair.
      if (field.blink) blinking += (blink_count++ == 0 ? "" : " and ") + std::string(field.name);
      continue;
    }
    // Texts of one length and case rule in a row are named together.
    const bool joins_next = i + 1 < fields.size() && fields[i + 1].colour == nullptr &&
                            fields[i + 1].max_length == field.max_length &&
                            fields[i + 1].upper_case == field.upper_case;
    const bool joined = i > 0 && fields[i - 1].colour == nullptr && fields[i - 1].max_length == field.max_length &&
                        fields[i - 1].upper_case == field.upper_case;
    texts += texts.empty() ? "" : joined ? ", " : "; ";
    texts += field.name;
    if (!joins_next) {
      texts += " (" + std::to_string(field.max_length) + (joined ? " characters each" : " characters");
      texts += field.upper_case ? ", kept in upper case)" : ")";
    }
  }
  std::string text = "Fields (names in any case): " + colours + ": colour numbers " + std::to_string(kLowestColour) +
                     " to " + std::to_string(kHighestColour);
  if (blink_count > 0) {
    text += " (" + blinking + (blink_count == 1 ? " is" : " are") + " stored with " + std::to_string(kBlinkBit) +
            " added, for blinking)";
  }
  text += ". " + texts +
          ". Texts are in the locale's encoding and stored in code page 437; \\\\ is a "
          "backslash and \\xNN the code NN. A colour has at most 4 digits and a text none "
          "of the codes 00h, 08h, 09h, 0Ah, 0Dh, 1Bh, 7Fh, as on the form, unless the field "
          "already holds that value: every line of --list can be given back to --set on its "
          "own file, and on another file when the form could have written it.";
  return text;
}

// The first text field and the last colour field, for the examples.
const SettingField& FirstField(bool colour) {
  // The first field of the asked kind, or the schema's first field when none is of that kind.
  for (const SettingField& field : SettingFields()) {
    if ((field.colour != nullptr) == colour) return field;
  }
  return SettingFields().front();
}

const SettingField& LastField(bool colour) {
  // Starts at the back, so with no field of the kind the last field is returned.
  const SettingField* last = &SettingFields().back();
  for (const SettingField& field : SettingFields()) {
    if ((field.colour != nullptr) == colour) last = &field;
  }
  return *last;
}

}  // namespace

// Names separated by spaces in table order; -h is not among them.
std::string OptionNameList() {
  std::string list;
  for (const Option& option : kOptions) {
    if (!list.empty()) list += ' ';
    list += option.name;
  }
  return list;
}

std::string UsageText() {
  return "usage: rorerovi [--file PATH] [--window] [--screenshot FILE.png]\n"
         "       rorerovi [--file PATH] --where | --list [--json] | --get NAME\n"
         "       rorerovi [--file PATH] [--reset] [--set NAME=VALUE]...\n"
         "       rorerovi -h | --help | --version\n";
}

std::string UsageErrorLine(const CommandLine& line) {
  return "rorerovi: " + line.error + " (rorerovi --help lists the options)";
}

std::string VersionText() { return std::string("rorerovi ") + RORE_VERSION + "\n"; }

// The examples take real field names from the schema, so they stay valid whenever the fields
// change.
std::string HelpText() {
  const SettingField& text = FirstField(false);
  const SettingField& colour = LastField(true);
  return UsageText() +
         "\n"
         "Edits TLSET.CFG, the settings file of the text-file reader The Tovar Lister\n"
         "2.0, on a full-screen form: eight colours, the editor the reader calls and its\n"
         "parameters, and three printer strings. The file is looked for in the current\n"
         "directory, then in each directory on PATH; without one the form starts from\n"
         "the defaults. The program runs on a virtual PC in this terminal, or with\n"
         "--window in a window of its own.\n"
         "\n"
         "Keys on the form:\n"
         "  Up, Down      move between the fields\n"
         "  Enter, F9     edit the field: type, then Enter (Esc keeps the old value)\n"
         "  F1            help screen          F2   colour chart\n"
         "  F5            preview of the reader's screen with the chosen colours\n"
         "  End           leave; when something changed, asks whether to save\n"
         "                (Y or Enter saves)\n"
         "While a field is edited: Left, Right, Home, End, Ins, Del and Backspace.\n"
         "Ctrl+C is a key here, as on the PC; Ctrl+Z suspends the program. A terminal\n"
         "smaller than 80x24 shows a notice instead, and Ctrl+C there leaves without\n"
         "saving (exit code 130).\n"
         "\n"
         "Options (all but --file alone work without a terminal and the form):\n"
         "  --file PATH       use this settings file instead of the search; for the\n"
         "                    form a missing file starts from the defaults and is\n"
         "                    saved there\n"
         "  --where           the file the search finds, or that a save would create\n"
         "  --list            every field as Name=value, in the record's order\n"
         "  --list --json     the same as one JSON object\n"
         "  --get NAME        one field's value\n"
         "  --set NAME=VALUE  change a field as the form would; repeat it for more\n"
         "                    (all are taken or none)\n"
         "  --reset           write the default settings (then any --set), also over\n"
         "                    a file too short or unreadable\n"
         "  --window          show the PC in a window, as its monitor showed it (font,\n"
         "                    border, blink, cursor, speaker), not in this terminal\n"
         "  --screenshot FILE.png  the window's picture, once the form is up (Print\n"
         "                    Screen writes it again)\n"
         "  -h, --help, --version  answered wherever they stand; nothing else is done\n"
         "Every option but --set may be given once; --window and --screenshot go with\n"
         "the form only.\n"
         "\n"
         "Examples:\n"
         "  rorerovi --file /srv/tl/TLSET.CFG         the form on that file\n"
         "  rorerovi --where                          which file is used\n"
         "  rorerovi --list --json\n"
         "  rorerovi --get " + std::string(text.name) + "\n"
         "  rorerovi --set " + std::string(colour.name) + "=23 --set " + std::string(text.name) + "=qe.exe\n"
         "  rorerovi --file new.cfg --reset           a new file of defaults\n"
         "  rorerovi --list > saved.txt\n"
         "  while IFS= read -r line; do rorerovi --set \"$line\"; done < saved.txt\n"
         "\n" +
         WrappedList(FieldsParagraph(), 78, 0) +
         "\n"
         "Exit status: 0 done; 64 a command line not understood; 65 a value refused;\n"
         "otherwise the DOS error with the settings file: 2 file not found, 3 path not\n"
         "found, 5 access denied, 100 read error (shorter than a record), 101 write\n"
         "error (also of standard output).\n"
         "\n"
         "Environment:\n"
         "  RORE_ADAPTER  the PC's display adapter (vga when not set):\n" +
         std::string(16, ' ') + WrappedList(pc::AdapterNameList(), 78 - 16, 16) +
         "  RORE_SOUND    off: no terminal bell (or speaker, in the window) for the tones\n"
         "  RORE_HOST     window: show the PC in a window, as with --window\n"
         "  RORE_PHOSPHOR green or amber: the window's monochrome monitor\n"
         "  ESCDELAY      milliseconds a key's sequence may take after its Esc (50)\n"
         "  PATH          the directories searched for TLSET.CFG\n";
}

}  // namespace rore::program
