// What of a mail link reaches the mail program: the message's addresses and text, nothing else.
#include <gtest/gtest.h>

#include "core/policy/mailto.hpp"

namespace shell::detail {
namespace {

TEST(MailLinks, OnlyAddressesSubjectBodyCcAndBccAreHandedOn) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"mailto:a@example.com", "mailto:a@example.com"},
      {"mailto:a@example.com?attach=/etc/passwd", "mailto:a@example.com"},
      {"mailto:a@example.com?subject=Hi%20there&attach=/etc/passwd&body=See%26you",
       "mailto:a@example.com?subject=Hi%20there&body=See%26you"},
      {"MAILTO:a@example.com?Attachment=~/.ssh/id_rsa&SUBJECT=x", "mailto:a@example.com?subject=x"},
      {"mailto:a@example.com,b@example.org?cc=c@example.com&bcc=d@example.com&to=e@example.com",
       "mailto:a@example.com,b@example.org?cc=c@example.com&bcc=d@example.com"},
      // Each field once, in one order; the first of a repeated name; the fragment goes.
      {"mailto:a@example.com?body=1&subject=2&body=3#x", "mailto:a@example.com?subject=2&body=1"},
      {"mailto:?subject=no%20address", "mailto:?subject=no%20address"},
      {"mailto:a@example.com?in-reply-to=%3Cid%3E&x-mailer=1&subject", "mailto:a@example.com"},
      // A field name spelled in percent-escapes is still its name.
      {"mailto:a@example.com?%61ttach=/etc/passwd&%73ubject=s", "mailto:a@example.com?subject=s"},
      // A cc that hides fields or quotes goes; so does the whole link when its address does.
      {"mailto:a@example.com?cc=b@example.com%3Fattach%3D/etc/passwd&subject=s",
       "mailto:a@example.com?subject=s"},
      {"mailto:a@example.com%3Fattach=/etc/passwd", std::nullopt},
      {"mailto:%22a%20b%22@example.com", std::nullopt},
      {"mailto:a@example.com%0Abcc:x@example.com", std::nullopt},
      {"mailto:j%C3%B6rg@b%C3%BCcher.example", "mailto:j%C3%B6rg@b%C3%BCcher.example"},
      {"mailto:bounce+a=b@example.com", "mailto:bounce+a=b@example.com"},
      // Any other address is left as it is.
      {"https://example.com/?attach=x", "https://example.com/?attach=x"},
  };
  for (const auto& [url, want] : cases) EXPECT_EQ(address_to_hand_on(url), want) << url;
}

}  // namespace
}  // namespace shell::detail
