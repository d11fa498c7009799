// libFuzzer target for the reader of installations.json. Besides crashes and
// sanitizer reports it checks that whatever the reader accepts writes back,
// in both JSON forms, to a text that reads again to the same record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "installations/json.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& written) {
  std::fprintf(stderr, "%s\n  written: %s\n", what, written.c_str());
  std::abort();
}

void check_reads_back(const Installations& record, const std::string& written) {
  auto again = installations::read_json(written);
  if (!again) fail("a written record is refused", written + "\n  reason: " + again.error());
  if (!(again.value() == record)) fail("a written record reads as another", written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto record = installations::read_json(bytes);
  if (!record) return 0;
  check_reads_back(record.value(), installations::to_json_pretty(record.value()));
  check_reads_back(record.value(), installations::to_json_compact(record.value()));
  return 0;
}
