/*
 * Checks which proxy is chosen for a URL as the environment changes; the settings are asked for
 * anew on each lookup, so a variable set midway through the test must count at once.
 */
#include "platform/http/proxy_settings.h"

#include <gtest/gtest.h>

#include "support/sandbox.h"

using support::setEnvironment;

namespace {

std::string proxyFor(const std::string& url) {
  return platform::systemProxySettings().proxyFor(platform::Url::parse(url).value());
}

TEST(ProxySettings, ComeFromTheEnvironment) {
  EXPECT_EQ(proxyFor("https://shop.test/"), "");

  setEnvironment("http_proxy", "plain:1");
  setEnvironment("HTTP_PROXY", "overruled:1");
  setEnvironment("HTTPS_PROXY", "secure:2");
  setEnvironment("NO_PROXY", "Near.test, .inner.test,,*.lab.test,[::1],0.0.1");
  const std::pair<const char*, const char*> cases[] = {
      {"http://shop.test/", "plain:1"},   {"https://shop.test/", "secure:2"},
      {"https://near.test/", ""},         {"http://a.NEAR.test:81/", ""},
      {"http://linear.test/", "plain:1"}, {"http://inner.test/", ""},
      {"http://a.lab.test/", ""},         {"http://[::1]:81/", ""},
      {"http://10.0.0.1/", "plain:1"},
  };
  for (const auto& [url, proxy] : cases) EXPECT_EQ(proxyFor(url), proxy) << url;

  // NO_PROXY is still set, so this also shows that the lower-case name wins.
  setEnvironment("no_proxy", "*");
  EXPECT_EQ(proxyFor("https://shop.test/"), "");
}

}  // namespace
