/*
 * Turns a screen name into its fixed-size library key and looks that key up in the packed library,
 * drawing the screen only when the search reports it found.
 */
#include "screens/screen_library.h"

#include "video/up_case_char.h"

namespace rore::screens {

LibKey FormLibKey(std::string_view name) {
  LibKey key;
  key.fill(' ');
  // Longer names are cut to the key's length; shorter ones keep the blank padding.
  for (size_t i = 0; i < key.size() && i < name.size(); ++i) {
    key[i] = video::UpCaseChar(static_cast<uint8_t>(name[i]));
  }
  return key;
}

bool PopLibMem(SqzRenderer& renderer, std::span<const uint8_t> library, std::string_view name) {
  const LibSearch search = FindLibScreen(library, FormLibKey(name));
  if (search.found) renderer.ShowSqzScreen(search.screen);
  return search.found;
}

bool HasLibScreen(std::span<const uint8_t> library, std::string_view name) {
  return FindLibScreen(library, FormLibKey(name)).found;
}

}  // namespace rore::screens
