// The two JSON forms of the record (compact for the command answer, pretty
// for the file) and the reader of the file.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/result.h"
#include "installations/installations.h"

namespace installations {

// The record as one object with "list", "last" and "standard" in this order;
// an absent `last` or `standard` is null.
nlohmann::ordered_json to_json(const Installations& record);

// No whitespace between tokens: {"list":[],"last":null,"standard":null}.
std::string to_json_compact(const Installations& record);

// Two-space indentation, line feeds, no line break at the end: the content of
// installations.json.
std::string to_json_pretty(const Installations& record);

// Reads the record from exactly one JSON value with optional surrounding
// whitespace: an object with "list" (array of strings) and optional "last"
// and "standard" (string or null; other members are skipped), or an array
// [list, last, standard]. Refuses everything else, including a repeated
// "list"/"last"/"standard", trailing text and a byte order mark. Values are
// taken unchanged.
common::Result<Installations> read_json(std::string_view bytes);

}  // namespace installations
