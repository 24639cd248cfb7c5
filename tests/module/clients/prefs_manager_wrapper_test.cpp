#include "module/clients/prefs_manager_wrapper.h"

#include "module/hosted_test.h"
#include "support/sandbox.h"

using testing::ElementsAre;

namespace {

class Preferences : public HostedTest {
 protected:
  bool load(const std::string& config) {
    const auto path = support::writeFile(support::scratchPath("config.xml"), config);
    host.setReply("GetLocalConfigXmlPath", "<reply><output>" + path + "</output></reply>");
    return prefs.initLocalConfig();
  }

  static std::string request(const std::string& message, const std::string& items) {
    return "id/2/1 > Applet Prefs/3/ " + message + ": <wyprefs><appID>app</appID>" + items +
           "</wyprefs>";
  }

  PrefsManagerWrapper prefs{&gateway, {"id", "2", "1", "Prefs", "3", "app", /*encrypted=*/true}};
};

TEST_F(Preferences, RequestsSayGlobalOnlyWhenAskedTo) {
  host.setReply("GetValue", "<whole/>");
  for (const bool flag : {false, true}) {
    host.setReply("SetValue", flag ? "Success" : "success");
    host.setReply("Save", flag ? "Success" : "true");
    std::string value;
    EXPECT_TRUE(prefs.getValue("k", "d", value, /*global=*/flag));
    EXPECT_EQ(value, "<whole/>");
    EXPECT_EQ(prefs.setValue("k", "v", /*persist=*/!flag, /*global=*/flag), flag);
    EXPECT_EQ(prefs.save(flag), flag);
    EXPECT_TRUE(prefs.clearPrefCache(/*global=*/flag));
    EXPECT_TRUE(prefs.getVEXOConfigXmlPath(value));

    const std::string encrypted = "<encrypted>true</encrypted>";
    const std::string persist = flag ? "<persist>false</persist>" : "<persist>true</persist>";
    const std::string global = flag ? "<global>true</global>" : "";
    EXPECT_THAT(
        takeRequests(),
        ElementsAre(
            request("GetValue", "<key>k</key><default>d</default>" + encrypted + global),
            request("SetValue", "<key>k</key><value>v</value>" + encrypted + persist + global),
            request("Save", ""), request("ClearPrefCache", encrypted + global),
            request("GetLocalConfigXmlPath", "")));
  }
}

TEST_F(Preferences, TheFirstValueOfAPropertyStays) {
  ASSERT_TRUE(load(R"(<WyConfig><config>
      <namespace name="a">text<p name="x"><!-- why -->first</p><p name="empty"/><p>nameless</p></namespace>
      <namespace><p name="x">lost</p></namespace>
      <namespace name="a"><q name="x">second</q><q name="y"><b>markup</b></q></namespace>
    </config></WyConfig>)"));
  ASSERT_TRUE(load(R"(<WyConfig><config>
      <namespace name="a"><p name="x">third</p><p name="z">later</p></namespace>
    </config></WyConfig>)"));

  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"a", "x", "first"},   {"a", "y", "<b>markup</b>"}, {"a", "z", "later"},
      {"a", "", "nameless"}, {"a", "empty", "default"},   {"", "x", "default"},
  };
  for (const auto& [ns, key, value] : cases) {
    EXPECT_EQ(prefs.getNamespaceProperty(ns, key, "default"), value);
  }
}

TEST_F(Preferences, ThereIsNoConfigurationWithoutAFileOfXml) {
  EXPECT_TRUE(load("<other/>"));
  EXPECT_FALSE(load("not XML"));
  for (const char* reply : {"", "<reply/>", "<output/>", "<output>/no/such/file</output>"}) {
    host.setReply("GetLocalConfigXmlPath", reply);
    EXPECT_FALSE(prefs.initLocalConfig()) << reply;
  }
}

TEST_F(Preferences, TheMostSpecificRedirectionRewritesAUrl) {
  ASSERT_TRUE(load(R"(<WyConfig><redirections><hostRedirections>
      <link><from>b.test</from><to/></link>
      <link><from>a.test:8</from><to>host.a.test:8</to></link>
      <link><from>a.test:8</from><to>second</to></link>
      <link><from>https://a.test:8</from><to>http://origin</to></link>
      <link><from>https://a.test:8/page</from><to>http://base</to></link>
    </hostRedirections></redirections></WyConfig>)"));

  const std::pair<const char*, const char*> cases[] = {
      {"https://a.test:8/page?q=1", "http://base?q=1"},
      {"https://a.test:8/page/2?back=https://a.test:8", "http://origin/page/2?back=http://origin"},
      {"ftp://a.test:8/a.test:8", "ftp://host.a.test:8/host.a.test:8"},
      {"a.test:8/x", "host.a.test:8/x"},
      {"https://b.test/a.test:8", "https://b.test/a.test:8"},
      {"", ""},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(prefs.getRedirectionUrl(url), expected);
  EXPECT_EQ(prefs.getProtocolFromURL("a.test/x"), "http://");
}

}  // namespace
