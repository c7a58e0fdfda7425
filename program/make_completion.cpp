// make-completion TEMPLATE OUT: writes rorerovi's bash completion from its
// template, with the settings schema's field names for @FIELDS@ and the
// command line's options for @OPTIONS@, so neither list is kept by hand.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "program/command_line.h"
#include "program/settings_fields.h"

namespace {

void ReplaceAll(std::string& text, std::string_view mark, const std::string& with) {
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size())) {
    text.replace(at, mark.size(), with);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rore::program;
  if (argc != 3) {
    std::cerr << "usage: make-completion TEMPLATE OUT\n";
    return 64;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    std::cerr << "make-completion: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string fields;
  for (const SettingField& field : SettingFields()) {
    if (!fields.empty()) fields += ' ';
    fields += field.name;
  }
  ReplaceAll(text, "@FIELDS@", fields);
  ReplaceAll(text, "@OPTIONS@", OptionNameList());
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "make-completion: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
