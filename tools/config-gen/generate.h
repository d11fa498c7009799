// The generated C++ source of the built-in configuration, from everything
// the generator has read.
#pragma once

#include <string>
#include <vector>

#include "catalogue.h"
#include "front_end.h"
#include "icon.h"
#include "settings.h"

namespace gen {

struct Inputs {
  Settings settings;
  FrontEnd front_end;
  Pixels window_icon;
  std::vector<Group> catalogue;
  Grant grant;
  std::vector<std::string> allowed_keys;  // the grant, expanded
  std::string page_script;
  std::vector<std::string> global_scripts;  // in injection order
};

std::string generated_source(const Inputs& inputs);

}  // namespace gen
