// Domain to ASCII over ICU's UTS #46 implementation.
#include "url/idna.h"

#include <unicode/uidna.h>

#include <array>
#include <climits>
#include <memory>

#include "url/code_points.h"

namespace url::detail {
namespace {

// Errors that the URL standard's options switch off: CheckHyphens and
// VerifyDnsLength are false. ICU reports them anyway, so they are ignored.
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

using namespace std::string_view_literals;

constexpr std::array<bool, 256> ascii_table(std::string_view members, bool controls) {
  std::array<bool, 256> table{};
  for (char c : members) table[static_cast<unsigned char>(c)] = true;
  if (controls) {
    for (int c = 0; c <= 0x1F; ++c) table[c] = true;
    table[0x7F] = true;
  }
  return table;
}

constexpr auto kForbiddenHost = ascii_table("\0\t\n\r #/:<>?@[\\]^|"sv, false);
constexpr auto kForbiddenDomain = ascii_table("\0\t\n\r #/:<>?@[\\]^|%"sv, true);

struct UidnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// One UTS #46 processor for the whole process. ICU's processor is immutable
// after opening and may be shared between threads. UseSTD3ASCIIRules and
// Transitional_Processing are off by leaving out their option bits.
const UIDNA* processor() {
  static const std::unique_ptr<UIDNA, UidnaCloser> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* opened = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
    if (U_FAILURE(status)) opened = nullptr;
    return std::unique_ptr<UIDNA, UidnaCloser>(opened);
  }();
  return instance.get();
}

std::optional<std::string> icu_to_ascii(std::string_view domain) {
  const UIDNA* idna = processor();
  if (idna == nullptr || domain.size() > INT32_MAX) return std::nullopt;
  std::string out(domain.size() + 32, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                               static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

// ASCII text without a label that begins with "xn--" (in any case) comes out
// of UTS #46 lower-cased and otherwise unchanged, so ICU can be skipped.
bool lower_casing_suffices(std::string_view domain) {
  bool label_start = true;
  for (std::size_t i = 0; i < domain.size(); ++i) {
    const auto c = static_cast<unsigned char>(domain[i]);
    if (c >= 0x80) return false;
    if (label_start && (c == 'x' || c == 'X') && domain.size() - i >= 4 &&
        (domain[i + 1] == 'n' || domain[i + 1] == 'N') && domain[i + 2] == '-' &&
        domain[i + 3] == '-') {
      return false;
    }
    label_start = c == '.';
  }
  return true;
}

}  // namespace

bool is_forbidden_host_code_point(unsigned char c) { return kForbiddenHost[c]; }

bool is_forbidden_domain_code_point(unsigned char c) { return kForbiddenDomain[c]; }

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  std::optional<std::string> result;
  if (lower_casing_suffices(domain)) {
    result.emplace(domain);
    for (char& c : *result) c = to_ascii_lower(c);
  } else {
    result = icu_to_ascii(domain);
  }
  if (!result || result->empty()) return std::nullopt;
  for (char c : *result) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return result;
}

}  // namespace url::detail
