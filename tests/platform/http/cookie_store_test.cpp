#include "platform/http/cookie_store.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/eventually.h"

using platform::CookieStore;

namespace {

std::string cookiesFor(const CookieStore& store, const std::string& url) {
  std::string text;
  for (const auto& cookie : store.cookiesFor(url)) text += cookie.name + "=" + cookie.value + ";";
  return text;
}

TEST(CookieStore, SendsACookieOnlyWhereItBelongs) {
  const struct {
    const char* setCookie;
    const char* url;
    bool isSent;
  } cases[] = {
      {"a=1", "http://WWW.shop.test:81/files/other", true},
      {"a=1", "https://www.shop.test/files", true},
      {"a=1", "https://www.shop.test/filesystem", false},
      {"a=1", "https://www.shop.test/", false},
      {"a=1", "https://sub.www.shop.test/files/x", false},
      {" a = 1 ; PATH = / ", "https://www.shop.test/", true},
      {"a=1; Path=relative", "https://www.shop.test/", false},
      {"a=1; Domain=.Shop.test", "https://cdn.shop.test/files/x", true},
      {"a=1; Domain=shop.test", "https://workshop.test/files/x", false},
      {"a=1; Domain=other.test", "https://other.test/files/x", false},
      {"a=1; Domain=test", "https://other.test/files/x", false},
      {"a=1; Secure", "https://www.shop.test/files/x", true},
      {"a=1; Secure", "http://www.shop.test/files/x", false},
      {"a=1; Expires=Fri, 31 Dec 9999 23:59:59 GMT", "https://www.shop.test/files/x", true},
      {"a=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "https://www.shop.test/files/x", false},
      {"a=1; Max-Age=99999999999999999999; Expires=Thu, 01 Jan 1970 00:00:00 GMT",
       "https://www.shop.test/files/x", true},
      {"a=1; Max-Age=-1", "https://www.shop.test/files/x", false},
      {"a=1; Max-Age=soon; Expires=never", "https://www.shop.test/files/x", true},
      {"a", "https://www.shop.test/files/x", false},
      {"=1", "https://www.shop.test/files/x", false},
      {"a=1\rb", "https://www.shop.test/files/x", false},
  };
  for (const auto& [setCookie, url, isSent] : cases) {
    CookieStore store;
    store.store("https://www.shop.test/files/first?in=/query", setCookie);
    EXPECT_EQ(cookiesFor(store, url), isSent ? "a=1;" : "") << setCookie << " to " << url;
  }
}

TEST(CookieStore, TakesNoPartOfAnAddressForADomain) {
  CookieStore store;
  store.store("http://10.0.0.1/", "a=1; Domain=0.0.1");
  EXPECT_EQ(cookiesFor(store, "http://11.0.0.1/"), "");
}

TEST(CookieStore, ReplacesOrdersAndForgets) {
  const std::string url = "https://shop.test/files/x";
  CookieStore store;
  for (const char* text : {"a=1; Path=/", "b=2; Path=/", "a=deep", "gone=1", "a=x=y; Path=/",
                           "gone=; Max-Age=0", "brief=1; Path=/; Max-Age=3600"}) {
    store.store(url, text);
  }
  EXPECT_EQ(cookiesFor(store, url), "a=deep;a=x=y;b=2;brief=1;");

  platform::Clock::setSpeed(1'000'000);
  EXPECT_TRUE(support::eventually([&] { return cookiesFor(store, url) == "a=deep;a=x=y;b=2;"; }));
}

}  // namespace
