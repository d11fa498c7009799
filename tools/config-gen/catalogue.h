// The shell's command catalogue (src/shell/permissions/) and the app's grant
// (config/grant.json), read at build time, and the expansion of the grant
// into the resolved policy's command keys.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/result.h"

namespace gen {

struct Group {
  std::string name;
  bool service = false;
  std::vector<std::string> commands;  // in the order of the file
  std::map<std::string, std::vector<std::string>> sets;
};

struct Grant {
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::vector<std::string> remote;
  std::vector<std::string> permissions;
};

// Reads every "<group>.json" of the folder: the group "core" first, then the
// other core groups by name, then the services by name.
common::Result<std::vector<Group>> read_catalogue(const std::filesystem::path& folder);
common::Result<Grant> read_grant(const std::filesystem::path& file);

// Replaces each permission by what it allows, sets recursively, and answers
// the command keys ("<group>:<command>") in key order, each once.
common::Result<std::vector<std::string>> expand(const std::vector<Group>& catalogue,
                                                const std::vector<std::string>& permissions);

}  // namespace gen
