// The normal form of installation addresses.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "installations/installations.h"

namespace {

struct Case {
  const char* input;
  std::optional<std::string> normal;
};

class NormalizeTest : public testing::TestWithParam<Case> {};

TEST_P(NormalizeTest, GivesTheNormalFormOrNothing) {
  EXPECT_EQ(installations::normalize(GetParam().input), GetParam().normal)
      << "input: " << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, NormalizeTest,
    testing::Values(
        Case{"  HTTPS://Tolva.Example.COM:443/x/?tenant=1#top  ", "https://tolva.example.com/x"},
        Case{"http://tolva.example:8080/", "http://tolva.example:8080"},
        Case{"http://tolva.example:80/a", "http://tolva.example/a"},
        Case{"https://tolva.example:80/a", "https://tolva.example:80/a"},
        Case{"https://tolva.example/a//b//", "https://tolva.example/a//b"},
        Case{"https://tolva.example///", "https://tolva.example"},
        Case{"https://anna:secret@tolva.example/p", "https://tolva.example/p"},
        Case{"https:tolva.example", "https://tolva.example"},
        Case{"https://tolva.example/a/./b/../c", "https://tolva.example/a/c"},
        Case{"https://tolva.example/ein weg", "https://tolva.example/ein%20weg"},
        Case{"https://bücher.example/", "https://xn--bcher-kva.example"},
        Case{"http://[0:0::1]:8000/", "http://[::1]:8000"},
        Case{"http://0x7f.1/app", "http://127.0.0.1/app"},
        // Unicode white space around the address, beyond what the URL parser
        // trims by itself: no-break space, ideographic space, next line, line
        // separator, and ASCII controls.
        Case{"\u00A0https://tolva.example\u3000", "https://tolva.example"},
        Case{"\u0085\u2028https://tolva.example/x\u202F\u00A0", "https://tolva.example/x"},
        Case{"\u3000\u00A0https://tolva.example", "https://tolva.example"},
        Case{"\t\r\nhttps://tolva.example/\n", "https://tolva.example"}));

INSTANTIATE_TEST_SUITE_P(
    Refused, NormalizeTest,
    testing::Values(Case{"tolva.example", std::nullopt}, Case{"tolva.example/app", std::nullopt},
                    Case{"https://", std::nullopt}, Case{"", std::nullopt},
                    Case{" \u00A0\u3000 ", std::nullopt}, Case{"ftp://tolva.example", std::nullopt},
                    Case{"file:///home/anna/x", std::nullopt},
                    Case{"mailto:anna@tolva.example", std::nullopt},
                    Case{"ws://tolva.example", std::nullopt}, Case{"tolva://switch", std::nullopt},
                    Case{"https://tolva example/", std::nullopt},
                    // White space that is not at either end stays part of
                    // the host, which makes it invalid.
                    Case{"https://tolva\u00A0.example", std::nullopt}));

}  // namespace
