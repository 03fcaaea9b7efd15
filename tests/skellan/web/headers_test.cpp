// Tests of the response-head parser of the web clients.
#include "skellan/web/headers.h"

#include <gtest/gtest.h>

namespace skellan::web {

// Found by GoogleTest through the record's namespace.
void PrintTo(const Header& header, std::ostream* out) {
  *out << "(" << header.name << ", " << header.value << ")";
}

namespace {

// The first line yields no pair, and neither does the closing blank line. Spaces and tabs around a
// value are cut, so "  chat\t" becomes "chat", and a colon with no space after it works too.
TEST(ParseRawHeaders, UpgradeResponseGivesTrimmedPairs) {
  std::vector<Header> headers;
  parse_raw_headers(
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection:Upgrade\r\n"
      "Sec-WebSocket-Protocol:  chat\t\r\n\r\n",
      headers);
  EXPECT_EQ(headers, (std::vector<Header>{{"Upgrade", "websocket"},
                                          {"Connection", "Upgrade"},
                                          {"Sec-WebSocket-Protocol", "chat"}}));
}

TEST(ParseRawHeaders, KeepsOrderRepeatsAndOddLines) {
  std::vector<Header> headers{{"Kept", "before"}};  // appends, never clears
  // The first line is skipped even though it looks like a header. A blank line or one without a
  // colon is passed over without ending the parse, so the second Set-Cookie is still found.
  parse_raw_headers(
      "Status: not a header\r\nSet-Cookie: a=1\r\nno colon here\r\n\r\n"
      "Set-Cookie: b=2\r\n:leading\r\nEmpty:\r\n X-Space : v : w \r\nLast: line",
      headers);
  // The split is at the first colon: " X-Space : v : w " keeps the spaces in its name and gives
  // the value "v : w". The last line needs no line end.
  EXPECT_EQ(headers, (std::vector<Header>{{"Kept", "before"},
                                          {"Set-Cookie", "a=1"},
                                          {"Set-Cookie", "b=2"},
                                          {"", "leading"},
                                          {"Empty", ""},
                                          {" X-Space ", "v : w"},
                                          {"Last", "line"}}));
}

TEST(ParseRawHeaders, StatusLineAloneGivesNothing) {
  std::vector<Header> headers;
  // The colon in "OK: fine" must not turn the status line into a header.
  parse_raw_headers("HTTP/1.1 200 OK: fine", headers);
  parse_raw_headers("", headers);
  EXPECT_TRUE(headers.empty());
}

}  // namespace
}  // namespace skellan::web
