// Our URL parser, following the WHATWG URL standard: parsing with and
// without a base, host parsing (domains through ICU's UTS #46, IPv4, IPv6,
// opaque and empty hosts), percent-encode sets, paths with dot segments and
// Windows drive letters, opaque paths, query and fragment, serialisation,
// origins and their ASCII serialisation, and setting the fragment.
//
// Failure is a plain "no URL" (an empty optional); nothing throws out of here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace url {

enum class HostKind { domain, ipv4, ipv6, opaque, empty };

struct Host {
  HostKind kind = HostKind::empty;
  // The host as the standard serialises it: a lower-case ASCII domain, an
  // IPv4 address in dotted decimal, an IPv6 address in brackets, an opaque
  // host as written (percent-encoded), or "".
  std::string serialized;

  friend bool operator==(const Host&, const Host&) = default;
};

struct Origin {
  bool opaque = true;
  std::string scheme;                 // tuple origins only
  Host host;                          // tuple origins only
  std::optional<std::uint16_t> port;  // absent for the scheme's default port

  // "null" for an opaque origin; else scheme "://" host [":" port].
  std::string serialize() const;
};

// Same origin as the standard defines it: two tuple origins with equal
// scheme, host and port. An opaque origin equals no other origin.
bool same_origin(const Origin& a, const Origin& b);

class Url {
 public:
  // The whole serialisation (the standard's href).
  std::string href() const;

  const std::string& scheme() const { return scheme_; }  // lower case, no ":"
  std::string protocol() const { return scheme_ + ":"; }
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  const std::optional<Host>& host() const { return host_; }
  // Host serialisation, "" when there is no host.
  std::string hostname() const;
  // Host with ":" and the port where one is set; "" when there is no host.
  std::string host_with_port() const;
  // Absent when the port is the scheme's default or none was given.
  std::optional<std::uint16_t> port() const { return port_; }
  // The serialised path: "/a/b" for a list of segments, the opaque path as
  // it stands for URLs such as "mailto:x" or "data:...".
  std::string pathname() const;
  bool has_opaque_path() const { return opaque_path_.has_value(); }
  const std::optional<std::string>& query() const { return query_; }        // without "?"
  const std::optional<std::string>& fragment() const { return fragment_; }  // without "#"
  // The standard's search and hash getters: "" or "?"/"#" followed by the text.
  std::string search() const;
  std::string hash() const;

  bool is_special() const;
  Origin origin() const;

  // Replaces the fragment by the input, percent-encoded with the fragment
  // percent-encode set (escapes already present stay as they are).
  void set_fragment(std::string_view input);

 private:
  friend class Parser;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<Host> host_;
  std::optional<std::uint16_t> port_;
  std::vector<std::string> path_;
  std::optional<std::string> opaque_path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// Parses the input against an optional base. Returns nothing on failure.
[[nodiscard]] std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

}  // namespace url
