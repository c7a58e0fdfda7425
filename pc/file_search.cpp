/*
 * Implements the runtime's file search. A directory list is split into entries according to
 * PathRules. FSearch tries the bare name, then each entry joined to the name, and accepts the
 * first candidate the attribute callback reports as a plain file. The Dos overloads supply its
 * PATH, the POSIX rules and GetAttributes.
 */
#include "pc/file_search.h"

namespace rore::pc {
namespace {

bool Usable(const FileAttributes& a) { return a.exists && !a.directory && !a.volume_label; }

}  // namespace

std::vector<std::string> SearchDirectories(std::string_view dir_list, const PathRules& rules) {
  std::vector<std::string> dirs;
  size_t pos = 0;
  // Using <= yields an entry after a trailing separator. Under POSIX rules, "a::b:" gives "a", "",
  // "b", "". Under DOS rules, empty entries are dropped. An empty list gives [""] under POSIX
  // rules and nothing under DOS rules.
  while (pos <= dir_list.size()) {
    size_t end = dir_list.find(rules.list_separator, pos);
    if (end == std::string_view::npos) end = dir_list.size();
    const std::string_view entry = dir_list.substr(pos, end - pos);
    pos = end + 1;
    if (!entry.empty() || rules.empty_entry_is_current) dirs.emplace_back(entry);
  }
  return dirs;
}

std::optional<std::string> FSearch(
    std::string_view name, std::string_view dir_list, const PathRules& rules,
    const std::function<FileAttributes(const std::string&)>& attributes) {
  if (name.empty()) return std::nullopt;
  const std::string bare(name);
  if (Usable(attributes(bare))) return bare;

  for (const std::string& dir : SearchDirectories(dir_list, rules)) {
    std::string candidate = dir;
    // An empty entry gets no separator, so its candidate is the bare name again.
    if (!dir.empty()) {
      const char last = dir.back();
      // For example, under DOS rules "C:" gives "C:X.EXE" and "bin" gives "bin\X.EXE".
      if (last != rules.dir_separator && !(rules.colon_ends_directory && last == ':')) {
        candidate += rules.dir_separator;
      }
    }
    candidate += name;
    if (Usable(attributes(candidate))) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> FSearch(const Dos& dos, std::string_view name) {
  const std::string path = dos.GetEnv("PATH");
  return FSearch(name, path, kPosixRules,
                 [&dos](const std::string& candidate) { return dos.GetAttributes(candidate); });
}

std::vector<std::string> SearchDirectories(const Dos& dos) {
  return SearchDirectories(dos.GetEnv("PATH"), kPosixRules);
}

}  // namespace rore::pc
