// libFuzzer target for url::parse. The first byte picks a base (or none), the
// rest is the input. Besides crashes and sanitizer reports it checks what
// the URL standard promises of every parsed URL: its serialisation parses
// again, to the same serialisation; and so does it after the fragment setter.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& first, const std::string& second) {
  std::fprintf(stderr, "%s\n  first:  %s\n  second: %s\n", what, first.c_str(), second.c_str());
  std::abort();
}

void check_round_trip(const url::Url& parsed) {
  const std::string href = parsed.href();
  const std::optional<url::Url> again = url::parse(href);
  if (!again) fail("the serialisation does not parse", href, "");
  if (again->href() != href) fail("the serialisation parses to another URL", href, again->href());
  if (again->origin().serialize() != parsed.origin().serialize()) {
    fail("the origin changes on a second parse", parsed.origin().serialize(),
         again->origin().serialize());
  }
}

const url::Url* base_for(std::uint8_t selector) {
  static const std::optional<url::Url> bases[] = {
      url::parse("https://user:pw@example.com:8080/a/b?q#f"),
      url::parse("file:///C:/dir/file"),
      url::parse("sc://host/p/q"),
      url::parse("data:text/plain,x"),
      url::parse("sc:/a/b"),
  };
  const std::size_t index = selector % (std::size(bases) + 1);
  return index < std::size(bases) && bases[index] ? &*bases[index] : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const url::Url* base = base_for(data[0]);
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  std::optional<url::Url> parsed = url::parse(input, base);
  if (!parsed) return 0;
  check_round_trip(*parsed);
  // Every getter must hold up on whatever was parsed.
  (void)parsed->host_with_port();
  (void)parsed->search();
  (void)parsed->hash();
  (void)url::same_origin(parsed->origin(), parsed->origin());

  parsed->set_fragment(input);
  check_round_trip(*parsed);
  return 0;
}
