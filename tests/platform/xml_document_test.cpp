/*
 * Parses small and hostile documents with XmlDocument and compares either the root's markup or the
 * reason for a refusal, which parsed folds into one string. The XmlInAHost fixture first changes
 * libxml2's process-wide settings, as a program sharing the library might, and afterwards checks
 * that its own loader and error handler were never called. The remaining tests cover the limits on
 * expansion and nesting, and errors raised on several threads at once.
 */
#include "platform/xml/xml_document.h"

#include <gmock/gmock.h>
#include <libxml/parser.h>

#include <thread>

#include "support/sandbox.h"

using platform::XmlDocument;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

std::string repeated(const std::string& text, int times) {
  std::string result;
  while (times-- > 0) result += text;
  return result;
}

std::string nested(int depth, const std::string& content = "") {
  return repeated("<a>", depth) + content + repeated("</a>", depth);
}

/// The root element's markup, or "refused: " and the reason.
std::string parsed(const std::string& bytes) {
  XmlDocument document;
  std::string error;
  return document.parse(bytes, XmlDocument::Encoding::Declared, error) ? document.root().markup()
                                                                       : "refused: " + error;
}

/// Plays a host that uses libxml2 itself, with daring defaults.
class XmlInAHost : public testing::Test {
 protected:
  XmlInAHost() {
    // The counter is static because the callbacks are plain functions, so each test has to start
    // it afresh.
    calls = 0;
    xmlSetExternalEntityLoader([](const char*, const char*, xmlParserCtxt*) -> xmlParserInput* {
      ++calls;
      return nullptr;
    });
    xmlSetStructuredErrorFunc(nullptr, onError);
    // With these defaults a parser that does not set its own options would load external DTDs,
    // fill in default attributes, validate, and drop blank text.
    xmlLoadExtDtdDefaultValue = XML_DETECT_IDS | XML_COMPLETE_ATTRS;
    xmlDoValidityCheckingDefaultValue = 1;
    xmlKeepBlanksDefaultValue = 0;
  }

  ~XmlInAHost() override {
    // These checks come before the resets below, which would hide whether the host's error handler
    // had been replaced.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(xmlStructuredError, &onError);
    xmlSetExternalEntityLoader(usualLoader);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlLoadExtDtdDefaultValue = 0;
    xmlDoValidityCheckingDefaultValue = 0;
    xmlKeepBlanksDefaultValue = 1;
  }

 private:
  static void onError(void* /*context*/, xmlError* /*error*/) { ++calls; }

  static inline int calls = 0;  // of the host's loader and error handler
  // Initialised before the constructor's body runs, and so still the loader that was in place
  // before the test's own.
  xmlExternalEntityLoader usualLoader = xmlGetExternalEntityLoader();
};

TEST_F(XmlInAHost, LoadsNothingThatADocumentRefersTo) {
  // The file holds a valid declaration of e. Were it read as a DTD or through %p;, then &e; would
  // expand and the document would be accepted, so a refusal shows that it was not read.
  const auto file = support::writeFile(support::scratchPath("secret"), "<!ENTITY e 'secret'>");
  const auto source = "SYSTEM 'file://" + file + "'";
  // Naming an external DTD is no reason to refuse a document that needs nothing from it.
  EXPECT_EQ(parsed("<!DOCTYPE a " + source + "><a>text</a>"), "<a>text</a>");
  for (const auto& xml : {
           "<!DOCTYPE a " + source + "><a>&e;</a>",
           "<!DOCTYPE a [<!ENTITY e " + source + ">]><a>&e;</a>",
           "<!DOCTYPE a [<!ENTITY % p " + source + "> %p;]><a>&e;</a>",
       }) {
    EXPECT_THAT(parsed(xml), StartsWith("refused: ")) << xml;
  }
}

TEST_F(XmlInAHost, ReadsTheSameWhateverTheHostPrefers) {
  // The host's defaults would add x="y", reject a for its missing b, and drop the blank. None of
  // this may show in the result.
  EXPECT_EQ(parsed("<!DOCTYPE a [<!ELEMENT a (b)><!ATTLIST a x (y|z) 'y'>]><a> </a>"), "<a> </a>");
  EXPECT_THAT(parsed("<a>"), StartsWith("refused: Line 1: "));
}

TEST(XmlDocument, ExpandsModestEntitiesAndNesting) {
  EXPECT_EQ(
      parsed(
          "<!DOCTYPE a [<!ENTITY x 'x&amp;'><!ENTITY y '&x; <b>&x;</b>'>]><a v='&x;'>&y;&y;</a>"),
      R"(<a v="x&amp;">x&amp; <b>x&amp;</b>x&amp; <b>x&amp;</b></a>)");
  EXPECT_EQ(parsed(nested(200, "x")), nested(200, "x"));
}

TEST(XmlDocument, RefusesRunawayEntitiesAndNesting) {
  const auto withTypes = [](const std::string& declarations, const std::string& content) {
    return "<!DOCTYPE a [" + declarations + "]><a>" + content + "</a>";
  };
  // Each entity holds the one before it ten times, so e12 leads to 10^12 uses of e0, which is
  // empty. A limit on the size of the result alone would never stop this.
  std::string powers = "<!ENTITY e0 ''>";
  for (int i = 1; i <= 12; ++i) {
    powers += "<!ENTITY e" + std::to_string(i) + " '" +
              repeated("&e" + std::to_string(i - 1) + ";", 10) + "'>";
  }
  // 50,000 uses of these 100,000 characters make 5 GB out of a document of well under a megabyte.
  const std::string large = "'" + std::string(100'000, 'x') + "'";
  // Large values are repeated as text, as an attribute, and as a default attribute that the
  // content never mentions. Then 200 levels inside an entity meet 200 levels around it, though
  // each alone would pass. The last row joins eleven pieces of a million characters into a single
  // text.
  const std::string rows[] = {
      withTypes(powers, "&e12;"),
      withTypes("<!ENTITY e '&f;'><!ENTITY f '&e;'>", "&e;"),
      withTypes("<!ENTITY e " + large + ">", repeated("&e;", 50'000)),
      withTypes("<!ENTITY e " + large + ">", repeated("<b v='&e;'/>", 50'000)),
      withTypes("<!ATTLIST b xmlns:p CDATA " + large + ">", repeated("<b/>", 50'000)),
      withTypes("<!ENTITY e '" + nested(200) + "'>", "&e;" + nested(200, "&e;")),
      nested(100'000),
      nested(1, repeated(std::string(1'000'000, 'x') + "&amp;", 11)),
  };
  for (const auto& xml : rows) {
    // Only the start of the result is compared, so that a failure does not print megabytes. Since
    // xml refers into rows, the subtraction gives the row's index.
    EXPECT_THAT(parsed(xml).substr(0, 80), StartsWith("refused: ")) << "row " << &xml - rows;
  }
}

TEST(XmlDocument, ReportsErrorsOnlyToItsCallerOnAnyThread) {
  const auto provokeErrors = [] {
    // The unclosed CDATA section holds a secret, which the reason for the refusal must not quote.
    for (const char* xml : {"text", "<a></b>", "<a>\xFF</a>", "<a><![CDATA[secret token",
                            "<?xml version='1.0' encoding='nonsense'?><a/>",
                            "<?xml version='1.0' encoding='EUC-JP'?><a>\xFF\xFF\xFF</a>"}) {
      EXPECT_THAT(parsed(xml), testing::AllOf(StartsWith("refused: "), Not(HasSubstr("secret"))));
    }
    XmlDocument document;
    std::string error;
    // The namespace is no valid URI and p is undeclared, yet the document is accepted. libxml2 can
    // complain about both, and that must not reach the error stream.
    ASSERT_TRUE(document.parse("<a xmlns='no uri'><p:b/></a>", XmlDocument::Encoding::Utf8, error));
    for (const char* path : {"//[", "unknown()", "//p:b", "$x", "p:f()"}) {
      // Cleared each time, so that a path cannot pass on the message of the one before.
      error.clear();
      EXPECT_FALSE(document.select(path, error)) << path;
      EXPECT_NE(error, "") << path;
    }
  };
  // The capture has to outlast the block below, whose end joins both threads; output from either
  // would otherwise be missed.
  testing::internal::CaptureStderr();
  {
    const std::jthread first(provokeErrors);
    const std::jthread second(provokeErrors);
    provokeErrors();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
