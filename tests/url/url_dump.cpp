// Reads JSON lines {"input": ..., "base": ... or null} from standard input
// and writes, for each, one JSON line with the fields of the parsed URL, or
// {"failure": true}. The differential test feeds it the corpus and compares
// its answers with node's URL.
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "url_fields.h"

int main() {
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_object() || !entry.contains("input") || !entry["input"].is_string()) {
      std::cerr << "url_dump: not an entry: " << line << "\n";
      return 2;
    }
    std::optional<std::string> base;
    if (entry.contains("base") && entry["base"].is_string()) base = entry["base"];
    const std::optional<url::Url> parsed =
        url_testing::parse_with_base(entry["input"].get<std::string>(), base);
    const nlohmann::json answer =
        parsed ? url_testing::url_fields(*parsed) : nlohmann::json{{"failure", true}};
    std::cout << answer.dump() << "\n";
  }
  return 0;
}
