#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.h"

namespace rore::pc {

// How a directory list and a path are spelled.
struct PathRules {
  char list_separator;  // between entries of PATH
  char dir_separator;   // between a directory and a name
  bool empty_entry_is_current;  // an empty entry stands for the current directory (else skipped)
  bool colon_ends_directory;    // an entry ending in ':' (a drive) takes no separator
};
inline constexpr PathRules kDosRules{';', '\\', false, true};
inline constexpr PathRules kPosixRules{':', '/', true, false};

// The runtime's file search: the bare name first (the current directory), then
// each entry of `dir_list` in order, the entry joined to the name with the
// directory separator (left out when the entry already ends in it or, under
// DOS rules, in ':'). The first candidate that exists and is neither a
// directory nor a volume label is returned.
std::optional<std::string> FSearch(
    std::string_view name, std::string_view dir_list, const PathRules& rules,
    const std::function<FileAttributes(const std::string&)>& attributes);

// The same over the PC's DOS with its PATH and the host's rules.
std::optional<std::string> FSearch(const Dos& dos, std::string_view name);

// The directories FSearch looks in after the bare name, in order: each entry
// of `dir_list` as it is written, with "" for an empty entry where it stands
// for the current directory.
std::vector<std::string> SearchDirectories(std::string_view dir_list, const PathRules& rules);
std::vector<std::string> SearchDirectories(const Dos& dos);

}  // namespace rore::pc
