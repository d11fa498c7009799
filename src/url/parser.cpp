// The basic URL parser: one state machine over the code points of the input,
// with the state names of the URL standard. It runs without a state override
// (setters other than the fragment's are not offered) and with UTF-8 as the
// query encoding.
#include <exception>
#include <string>

#include "url/code_points.h"
#include "url/host_parser.h"
#include "url/path_rules.h"
#include "url/percent_encoding.h"
#include "url/url.h"

namespace url {

using detail::kEndOfInput;

// Scheme code points after the first are ASCII letters, digits, "+", "-" and "."; for example
// "web+demo" and "a.b-c" qualify and "a_b" does not.
bool is_scheme_code_point(char32_t c) {
  return detail::is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.';
}

enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// Keeps the URL being built together with the state machine's cursor. Each step sees one code
// point in c_, and at most one state handler runs per step. The buffer_ and the flags carry
// partial text from one state to the next, until a state turns them into a URL field and clears
// them.
class Parser {
 public:
  // The input is trimmed of leading and trailing C0 controls and spaces first. prepare_input may
  // keep its result in owned_input_, which is why that string has to exist before input_ does. The
  // base is only read, through the pointer, while run is going.
  Parser(std::string_view input, const Url* base)
      : input_(detail::prepare_input(detail::trim_c0_control_or_space(input), owned_input_)),
        base_(base) {}

  std::optional<Url> run() {
    for (;;) {
      // decode_at gives the code point at the byte offset and its length in bytes, or kEndOfInput
      // past the last byte.
      const auto [c, length] = detail::decode_at(input_, pointer_);
      c_ = c;
      length_ = length;
      reconsume_ = false;
      skip_ = 0;
      // Any state that returns false stops the whole parse with no URL.
      if (!step()) return std::nullopt;
      // A reconsume leaves pointer_ where the state put it, so the next pass decodes again from
      // that offset. Most states leave it at the current code point, but the scheme state moves it
      // back to 0 and the authority state moves it back to the start of the host text.
      if (reconsume_) continue;
      // End of input is handled like an ordinary code point first, so the state it lands in can
      // finish its pending buffer. Only then does the finished URL come back, and a reconsume at
      // the end goes round once more.
      if (c_ == kEndOfInput) return std::move(url_);
      pointer_ += length_ + skip_;
    }
  }

 private:
  bool step() {
    switch (state_) {
      case State::scheme_start:
        return scheme_start_state();
      case State::scheme:
        return scheme_state();
      case State::no_scheme:
        return no_scheme_state();
      case State::special_relative_or_authority:
        return special_relative_or_authority_state();
      case State::path_or_authority:
        return path_or_authority_state();
      case State::relative:
        return relative_state();
      case State::relative_slash:
        return relative_slash_state();
      case State::special_authority_slashes:
        return special_authority_slashes_state();
      case State::special_authority_ignore_slashes:
        return special_authority_ignore_slashes_state();
      case State::authority:
        return authority_state();
      case State::host:
        return host_state();
      case State::port:
        return port_state();
      case State::file:
        return file_state();
      case State::file_slash:
        return file_slash_state();
      case State::file_host:
        return file_host_state();
      case State::path_start:
        return path_start_state();
      case State::path:
        return path_state();
      case State::opaque_path:
        return opaque_path_state();
      case State::query:
        return query_state();
      case State::fragment:
        return fragment_state();
    }
    return false;
  }

  // --- Movement of the pointer, in the standard's words ---

  // "Decrease pointer by 1": the current code point is read again, in the
  // state that was just entered.
  void reconsume_in(State state) {
    state_ = state;
    reconsume_ = true;
  }
  // "Increase pointer by 1" on top of the loop's own step; only ever used to
  // pass an ASCII code point already looked at.
  void skip_next() { skip_ = 1; }
  // Gives the byte after the current code point, widened without sign, so it can only be compared
  // with ASCII. It returns kEndOfInput when nothing follows.
  char32_t remaining_first() const {
    const std::size_t next = pointer_ + length_;
    return next < input_.size() ? static_cast<unsigned char>(input_[next]) : kEndOfInput;
  }
  // The current code point and those after it up to, not including, the
  // first byte that `stops` (an ASCII code point, or the end). The states
  // treat every code point of such a run alike, so they take it at once;
  // the loop then moves past the whole run.
  template <class Stops>
  std::string_view take_run(Stops stops) {
    // The current code point is taken without testing it against stops. Every stops predicate only
    // matches ASCII bytes, and UTF-8 continuation bytes are 0x80 or above, so a run never ends
    // inside a multi-byte code point.
    std::size_t end = pointer_ + length_;
    while (end < input_.size() && !stops(input_[end])) ++end;
    length_ = end - pointer_;
    return input_.substr(pointer_, length_);
  }
  // Byte form of is_slash, for the stops predicates. A backslash counts as a slash only in special
  // schemes.
  bool is_slash_byte(char c) const { return c == '/' || (special_ && c == '\\'); }
  std::string_view from_pointer() const { return input_.substr(pointer_); }

  // --- Shorthands ---

  void set_scheme(std::string scheme) {
    url_.scheme_ = std::move(scheme);
    // special_ is refreshed on every scheme change, because slashes, ports, hosts and query
    // encoding all depend on it.
    special_ = detail::is_special_scheme(url_.scheme_);
  }
  bool is_slash() const { return c_ == '/' || (special_ && c_ == '\\'); }
  bool ends_authority() const { return c_ == kEndOfInput || c_ == '?' || c_ == '#' || is_slash(); }
  bool base_is_file() const { return base_ != nullptr && base_->scheme_ == "file"; }
  detail::HostSyntax host_syntax() const {
    return special_ ? detail::HostSyntax::special : detail::HostSyntax::opaque;
  }
  void start_query() {
    url_.query_.emplace();
    state_ = State::query;
  }
  void start_fragment() {
    url_.fragment_.emplace();
    state_ = State::fragment;
  }
  void copy_authority_from_base() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }

  // --- States ---

  bool scheme_start_state() {
    if (detail::is_ascii_alpha(c_)) {
      // The first letter starts the scheme in lower case, so "HTTP:" ends up with buffer "h" after
      // this step.
      buffer_.push_back(detail::to_ascii_lower(static_cast<char>(c_)));
      state_ = State::scheme;
    } else {
      reconsume_in(State::no_scheme);
    }
    return true;
  }

  bool scheme_state() {
    if (is_scheme_code_point(c_)) {
      for (char c : take_run([](char c) { return !is_scheme_code_point(c); })) {
        buffer_.push_back(detail::to_ascii_lower(c));
      }
    } else if (c_ == ':') {
      // Moving the buffer out leaves it in an unspecified state, so it is cleared before it is
      // reused.
      set_scheme(std::move(buffer_));
      buffer_.clear();
      // "file" is checked first even though it is special, because file URLs have their own states
      // for hosts and drive letters.
      if (url_.scheme_ == "file") {
        state_ = State::file;
      } else if (special_ && base_ != nullptr && base_->scheme_ == url_.scheme_) {
        state_ = State::special_relative_or_authority;
      } else if (special_) {
        state_ = State::special_authority_slashes;
      } else if (remaining_first() == '/') {
        state_ = State::path_or_authority;
        skip_next();
      } else {
        // Anything else gets an opaque path, as in "mailto:x" or "data:,x".
        url_.opaque_path_.emplace();
        state_ = State::opaque_path;
      }
    } else {
      // Not a scheme after all: start over from the first code point.
      buffer_.clear();
      // This also happens at end of input, so "abc" with no ":" is parsed again from offset 0 as
      // schemeless input.
      pointer_ = 0;
      reconsume_in(State::no_scheme);
    }
    return true;
  }

  bool no_scheme_state() {
    // Schemeless input needs a base. Against a base with an opaque path, only a lone fragment such
    // as "#f" can be resolved.
    if (base_ == nullptr || (base_->has_opaque_path() && c_ != '#')) return false;
    if (base_->has_opaque_path()) {
      // The result keeps the base's opaque path and query. The "#" itself is consumed here,
      // because start_fragment sets the state without a reconsume.
      set_scheme(base_->scheme_);
      url_.opaque_path_ = base_->opaque_path_;
      url_.query_ = base_->query_;
      start_fragment();
    } else if (!base_is_file()) {
      reconsume_in(State::relative);
    } else {
      reconsume_in(State::file);
    }
    return true;
  }

  // "//" leads to the authority; anything else is read again in `otherwise`.
  bool two_slashes_or(State otherwise) {
    if (c_ == '/' && remaining_first() == '/') {
      state_ = State::special_authority_ignore_slashes;
      skip_next();
    } else {
      reconsume_in(otherwise);
    }
    return true;
  }

  bool special_relative_or_authority_state() { return two_slashes_or(State::relative); }

  bool path_or_authority_state() {
    if (c_ == '/') {
      state_ = State::authority;
    } else {
      reconsume_in(State::path);
    }
    return true;
  }

  bool relative_state() {
    // The scheme comes from the base first, so special_ reflects the base's scheme for the slash
    // check.
    set_scheme(base_->scheme_);
    if (is_slash()) {
      state_ = State::relative_slash;
      return true;
    }
    // The input starts with the base's whole authority, path and query. Empty input keeps all
    // three, so the result equals the base without its fragment.
    copy_authority_from_base();
    url_.path_ = base_->path_;
    url_.query_ = base_->query_;
    if (c_ == '?') {
      start_query();
    } else if (c_ == '#') {
      start_fragment();
    } else if (c_ != kEndOfInput) {
      url_.query_.reset();
      detail::shorten_path(url_.path_, url_.scheme_);
      reconsume_in(State::path);
    }
    return true;
  }

  bool relative_slash_state() {
    if (is_slash()) {
      // "//h" brings a new authority. A special scheme also swallows any further slashes.
      state_ = special_ ? State::special_authority_ignore_slashes : State::authority;
    } else {
      // A single "/x" keeps the base's authority but not its path, so the path starts empty.
      copy_authority_from_base();
      reconsume_in(State::path);
    }
    return true;
  }

  bool special_authority_slashes_state() {
    return two_slashes_or(State::special_authority_ignore_slashes);
  }

  bool special_authority_ignore_slashes_state() {
    // Any run of "/" and "\" is consumed here. For example "http:\\\\h" reaches the authority at
    // "h".
    if (c_ != '/' && c_ != '\\') reconsume_in(State::authority);
    return true;
  }

  // Userinfo is built at every "@" from the raw text gathered since the previous one. When no "@"
  // comes, the whole run is read again as the host.
  bool authority_state() {
    if (c_ == '@') {
      // After the first ":" is found in one "@" part, every later part goes to the password.
      std::string* target = password_token_seen_ ? &url_.password_ : &url_.username_;
      // Only the last "@" ends the userinfo, so each earlier one becomes literal "%40". For
      // example "u@v@h" gives username "u%40v".
      if (at_sign_seen_) target->append("%40");
      at_sign_seen_ = true;
      for (std::size_t i = 0; i < buffer_.size(); ++i) {
        // Only the first ":" splits username from password. Later colons are escaped, because ":"
        // is in the userinfo set.
        if (buffer_[i] == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          target = &url_.password_;
          continue;
        }
        // Encoding byte by byte is enough, because every byte of a non-ASCII code point is above
        // 0x7E and in every set.
        append_percent_encoded(*target, std::string_view(buffer_).substr(i, 1), kUserinfoSet);
      }
      buffer_.clear();
    } else if (ends_authority()) {
      if (at_sign_seen_ && buffer_.empty()) return false;
      // Read the text after the last "@" again, as the host.
      pointer_ -= buffer_.size();
      buffer_.clear();
      reconsume_in(State::host);
    } else {
      buffer_.append(take_run(
          [this](char c) { return c == '@' || c == '?' || c == '#' || is_slash_byte(c); }));
    }
    return true;
  }

  bool host_state() {
    // Colons inside brackets belong to an IPv6 address, so "[::1]:80" splits only at the colon
    // after "]".
    if (c_ == ':' && !inside_brackets_) {
      if (buffer_.empty()) return false;
      // The host is parsed once the ":" is reached, so the port state only has to collect digits.
      if (!take_host(detail::parse_host(buffer_, host_syntax()))) return false;
      state_ = State::port;
    } else if (ends_authority()) {
      // Special schemes need a non-empty host. Other schemes hand an empty buffer to parse_host.
      if (special_ && buffer_.empty()) return false;
      if (!take_host(detail::parse_host(buffer_, host_syntax()))) return false;
      reconsume_in(State::path_start);
    } else {
      // The run stops at "[" and "]", so each bracket arrives as c_ and toggles the flag.
      if (c_ == '[') inside_brackets_ = true;
      if (c_ == ']') inside_brackets_ = false;
      buffer_.append(take_run([this](char c) {
        return c == ':' || c == '[' || c == ']' || c == '?' || c == '#' || is_slash_byte(c);
      }));
    }
    return true;
  }

  bool take_host(std::optional<Host> host) {
    // A host that fails to parse fails the whole parse. On success the buffer is cleared for the
    // port or path states.
    if (!host) return false;
    url_.host_ = std::move(host);
    buffer_.clear();
    return true;
  }

  bool port_state() {
    if (detail::is_ascii_digit(c_)) {
      // Leading zeros are allowed; the value is clamped so that it cannot
      // overflow and still fails the range check below.
      port_value_ = std::min<std::uint32_t>(port_value_ * 10 + (c_ - '0'), 100000);
      buffer_.push_back(static_cast<char>(c_));
    } else if (ends_authority()) {
      if (!buffer_.empty()) {
        if (port_value_ > 65535) return false;
        const auto port = static_cast<std::uint16_t>(port_value_);
        if (detail::default_port(url_.scheme_) == port) {
          url_.port_.reset();
        } else {
          url_.port_ = port;
        }
        buffer_.clear();
      }
      reconsume_in(State::path_start);
    } else {
      return false;
    }
    return true;
  }

  bool file_state() {
    set_scheme("file");
    // File URLs always have a host, empty unless a host is given later.
    url_.host_ = Host{};
    if (c_ == '/' || c_ == '\\') {
      state_ = State::file_slash;
    } else if (base_is_file()) {
      url_.host_ = base_->host_;
      url_.path_ = base_->path_;
      url_.query_ = base_->query_;
      if (c_ == '?') {
        start_query();
      } else if (c_ == '#') {
        start_fragment();
      } else if (c_ != kEndOfInput) {
        url_.query_.reset();
        if (!detail::starts_with_windows_drive_letter(from_pointer())) {
          detail::shorten_path(url_.path_, url_.scheme_);
        } else {
          url_.path_.clear();
        }
        reconsume_in(State::path);
      }
    } else {
      // Without a file base, "file:x" takes the path "x" and the empty host.
      reconsume_in(State::path);
    }
    return true;
  }

  // A second slash leads to a host. A single one, as in "file:/x", takes the base's host.
  bool file_slash_state() {
    if (c_ == '/' || c_ == '\\') {
      state_ = State::file_host;
      return true;
    }
    if (base_is_file()) {
      url_.host_ = base_->host_;
      if (!detail::starts_with_windows_drive_letter(from_pointer()) && !base_->path_.empty() &&
          detail::is_normalized_windows_drive_letter(base_->path_[0])) {
        url_.path_.push_back(base_->path_[0]);
      }
    }
    reconsume_in(State::path);
    return true;
  }

  bool file_host_state() {
    // The host text is everything up to a slash of either kind, "?", "#" or the end.
    if (!(c_ == kEndOfInput || c_ == '/' || c_ == '\\' || c_ == '?' || c_ == '#')) {
      buffer_.append(
          take_run([](char c) { return c == '/' || c == '\\' || c == '?' || c == '#'; }));
      return true;
    }
    if (detail::is_windows_drive_letter(buffer_)) {
      // "file://C:/x": the drive letter is the first path segment, not a
      // host; the buffer carries it into the path state.
      reconsume_in(State::path);
    } else if (buffer_.empty()) {
      url_.host_ = Host{};
      reconsume_in(State::path_start);
    } else {
      std::optional<Host> host = detail::parse_host(buffer_, detail::HostSyntax::special);
      if (host && host->serialized == "localhost") host = Host{};
      if (!take_host(std::move(host))) return false;
      reconsume_in(State::path_start);
    }
    return true;
  }

  bool path_start_state() {
    // For special schemes one leading slash of either kind is consumed here. Any other code point
    // starts the first segment.
    if (special_) {
      state_ = State::path;
      if (c_ != '/' && c_ != '\\') reconsume_in(State::path);
    } else if (c_ == '?') {
      start_query();
    } else if (c_ == '#') {
      start_fragment();
    } else if (c_ != kEndOfInput) {
      state_ = State::path;
      // A non-special URL with nothing after the host keeps an empty path.
      if (c_ != '/') reconsume_in(State::path);
    }
    return true;
  }

  bool path_state() {
    // Segment text is percent-encoded as it is gathered. "%" is not in the path set, so "%2e"
    // stays intact for the dot checks below.
    if (!(c_ == kEndOfInput || is_slash() || c_ == '?' || c_ == '#')) {
      append_percent_encoded(
          buffer_, take_run([this](char c) { return c == '?' || c == '#' || is_slash_byte(c); }),
          kPathSet);
      return true;
    }
    const bool slash = is_slash();
    // ".." removes the previous segment. At the end, "?" or "#", an empty segment keeps the
    // trailing slash, so "/a/b/.." gives [a, ""] and serialises as "/a/".
    if (detail::is_double_dot_segment(buffer_)) {
      detail::shorten_path(url_.path_, url_.scheme_);
      if (!slash) url_.path_.emplace_back();
    } else if (detail::is_single_dot_segment(buffer_)) {
      if (!slash) url_.path_.emplace_back();
    } else {
      if (url_.scheme_ == "file" && url_.path_.empty() &&
          detail::is_windows_drive_letter(buffer_)) {
        // A first segment such as "C|" in a file URL becomes "C:".
        buffer_[1] = ':';
      }
      url_.path_.push_back(std::move(buffer_));
    }
    buffer_.clear();
    // At end of input neither branch runs, and the segment just stored is the last.
    if (c_ == '?') start_query();
    if (c_ == '#') start_fragment();
    return true;
  }

  bool opaque_path_state() {
    if (c_ == '?') {
      start_query();
    } else if (c_ == '#') {
      start_fragment();
    } else if (c_ == ' ') {
      // A space right before the query or fragment is escaped so that it
      // survives the trimming of a later parse of the serialisation.
      const char32_t next = remaining_first();
      url_.opaque_path_->append(next == '?' || next == '#' ? "%20" : " ");
    } else if (c_ != kEndOfInput) {
      // The run stops at spaces, so each space is decided on its own with the look-ahead above.
      append_percent_encoded(*url_.opaque_path_,
                             take_run([](char c) { return c == ' ' || c == '?' || c == '#'; }),
                             kC0ControlSet);
    }
    return true;
  }

  bool query_state() {
    if (c_ == '#') {
      start_fragment();
    } else if (c_ != kEndOfInput) {
      // Special schemes also escape "'" in the query.
      append_percent_encoded(*url_.query_, take_run([](char c) { return c == '#'; }),
                             special_ ? kSpecialQuerySet : kQuerySet);
    }
    return true;
  }

  bool fragment_state() {
    if (c_ != kEndOfInput) {
      // The never-stopping run takes the rest of the input in one step, and end of input follows.
      append_percent_encoded(*url_.fragment_, take_run([](char) { return false; }), kFragmentSet);
    }
    return true;
  }

  std::string owned_input_;  // declared before input_, which may point into it
  std::string_view input_;
  const Url* base_;
  Url url_;
  State state_ = State::scheme_start;
  // Holds the pending text of one state: scheme letters, raw userinfo or host bytes, port digits,
  // or a path segment.
  std::string buffer_;
  bool special_ = false;
  // Track whether an "@" was seen, whether a ":" already started the password, and whether the
  // host is inside "[...]".
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
  // The port's numeric value, built digit by digit alongside the digits kept in buffer_.
  std::uint32_t port_value_ = 0;

  // Byte offset of the current code point in input_, with its byte length in length_.
  std::size_t pointer_ = 0;
  char32_t c_ = kEndOfInput;
  std::size_t length_ = 0;
  bool reconsume_ = false;
  std::size_t skip_ = 0;
};

std::optional<Url> parse(std::string_view input, const Url* base) {
  // Running out of memory is the only exception the parser can meet; it is a
  // failure like any other for the caller.
  try {
    // The parser owns copies of its state, so a failure in the middle leaves the caller with
    // nothing to clean up.
    return Parser(input, base).run();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace url
