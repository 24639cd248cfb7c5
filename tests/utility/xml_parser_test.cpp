#include "utility/xml_parser.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>

#include "support/captured_log.h"
#include "support/sandbox.h"
#include "utility/xml_builder.h"

using TAVOUtils::XMLParser;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Pair;
using testing::StartsWith;

namespace {

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kDebug = "20 TAVOUtils/XMLParser: ";
const std::string kWarning = "40 TAVOUtils/XMLParser: ";

struct Loaded : XMLParser {
  explicit Loaded(const std::string& xml) { EXPECT_TRUE(initWithXMLString(xml)) << xml; }

  void* node(const std::string& query = "/*") const { return getNodeForXQuery(query); }

  std::string markupOf(void* handle) const {
    std::string markup;
    EXPECT_TRUE(getXMLStringOfNode(handle, markup));
    return markup;
  }
  std::string markup(const std::string& query = "/*") const { return markupOf(node(query)); }

  std::string text() const {
    std::string xml;
    EXPECT_TRUE(getXMLString(xml));
    return xml;
  }
};

TEST(XmlParser, SelectsTextsByLocationPath) {
  const Loaded parser(R"(<?xml version="1.0" encoding="ISO-8859-1"?>
    <r>
      <link><to>one</to></link>
      <link code="7"><to> t&#119;o &amp; <![CDATA[<é>]]></to><!-- no --><b>!</b></link>
      <empty/><blank> </blank>
    </r>)");
  const std::pair<const char*, const char*> rows[] = {
      {"//to", "one"},   {"/r/link[2]/to", " two & <é>"}, {"//link[@code]", " two & <é>!"},
      {"//@code", "7"},  {"//comment()", " no "},         {"r/empty", ""},
      {"/r/blank", " "},
  };
  for (const auto& [query, expected] : rows) {
    std::string text = "before";
    EXPECT_TRUE(parser.nodeExistsXQuery(query)) << query;
    EXPECT_TRUE(parser.stringValueForXQuery(query, text)) << query;
    EXPECT_EQ(text, expected) << query;
  }
  for (const char* query : {"/to", "//link[3]", "//[", "", "count(//to)", "/", "//namespace::*"}) {
    std::string text = "before";
    EXPECT_FALSE(parser.stringValueForXQuery(query, text)) << query;
    EXPECT_EQ(text, "before");
  }
}

TEST(XmlParser, ListsWhatAQuerySelects) {
  Loaded parser("<r><a>1</a><b><a>2</a></b><a>3</a></r>");
  support::CapturedLog log;
  int count = -1;
  std::vector<std::string> texts{"0"};
  EXPECT_TRUE(parser.stringValueListForXQuery("//a | /", texts, &count));
  EXPECT_THAT(texts, ElementsAre("0", "1", "2", "3"));
  EXPECT_EQ(count, 3);
  EXPECT_THAT(log.take(), ElementsAre(kWarning + "stringValueListForXQuery - //a | / - NULL at 0"));

  void* list = parser.getNodeListForXQuery("/r/a", &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(parser.getNodeListForXQuery("//none", &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(parser.stringValueListForXQuery("//none", texts, nullptr));
  EXPECT_THAT(log.take(), IsEmpty());

  std::string text;
  EXPECT_TRUE(parser.getNodeValueAtIndexFromNodeList(list, 1, text));
  EXPECT_EQ(text, "3");
  EXPECT_EQ(parser.getNodeAtIndexFromNodeList(list, 2), nullptr);
  EXPECT_FALSE(parser.getNodeValueAtIndexFromNodeList(list, -1, text));
  EXPECT_THAT(log.take(),
              ElementsAre(kDebug + "Error in getNodeAtIndexFromNodeList, invalid index - 2 ",
                          kDebug + "Error in getNodeAtIndexFromNodeList, invalid index - -1 "));
}

TEST(XmlParser, WalksTheChildrenOfANode) {
  Loaded parser(
      "<r>\n <!--c-->\n <a x='1' y='&lt;'>1</a>\n <?skip me?><b>2</b><a>3</a>x &lt; y<e/><n><!--c--></n></r>");
  int count = -1;
  void* children = parser.getChildrenNodeList(parser.node(), &count);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(parser.markupOf(parser.getNodeAtIndexFromNodeList(children, 3)), "x &lt; y");
  EXPECT_NE(parser.getChildrenNodeList(parser.node("//e"), &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(parser.getChildrenNodeList(parser.node(), nullptr), nullptr);

  EXPECT_THAT(parser.getMapFromNode(parser.node()),
              ElementsAre(Pair("a", "1"), Pair("b", "2"), Pair("e", ""), Pair("n", "")));
  EXPECT_THAT(parser.getMapOfNode(parser.node("//b")), ElementsAre(Pair("b", "2")));
  EXPECT_THAT(parser.getMapOfNode(parser.node("//comment()")), IsEmpty());
  EXPECT_THAT(parser.getAttrsMapOfNode(parser.node("//a")),
              ElementsAre(Pair("x", "1"), Pair("y", "<")));

  std::string text;
  EXPECT_TRUE(parser.getNodeTag(parser.node("//@y"), text));
  EXPECT_EQ(text, "y");
  EXPECT_TRUE(parser.getNodeFirstChildString(parser.node(), text));
  EXPECT_EQ(text, "<!--c-->");
  EXPECT_TRUE(parser.getNodeXMLString(parser.node(), text));
  EXPECT_EQ(text, R"(<a x="1" y="&lt;">1</a>)");
  EXPECT_FALSE(parser.getNodeXMLString(parser.node("//n"), text));
  EXPECT_FALSE(parser.getNodeXMLString(parser.node("//e"), text));
}

TEST(XmlParser, LoadsOnceButMayTryAgainAfterAFailure) {
  support::CapturedLog log;
  XMLParser parser;
  const auto missing = support::scratchPath("missing.xml");
  const auto broken = support::writeFile(support::scratchPath("broken.xml"), "<a>");
  EXPECT_FALSE(parser.initWithXMLString(""));
  EXPECT_FALSE(parser.initWithXMLPath(missing));
  EXPECT_FALSE(parser.initWithXMLPath(broken));
  EXPECT_TRUE(parser.initWithXMLString("\uFEFF<a>first</a>"));
  EXPECT_FALSE(parser.initWithXMLString("<a>second</a>"));
  EXPECT_FALSE(parser.initWithXMLPath(broken));
  EXPECT_EQ(parser.stringValueOrEmpty("/a"), "first");
  EXPECT_THAT(
      log.take(),
      ElementsAre(
          StartsWith(kDebug + "Error in initWithXMLString, error description - "),
          kWarning + "ERROR invalid xml file path. Could not read data from path " + missing,
          StartsWith(kWarning + "Error Description "),
          kWarning + "Error in initWithXMLPath " + broken,
          StartsWith(kWarning + "Error Description Line 1: "),
          kWarning + "Error Description : XML is already initialized, tring to initilize again.",
          kWarning + "Error Description : XML is already initialized, trying to initilize again."));
}

TEST(XmlParser, FailsWithoutADocumentOrANode) {
  XMLParser empty;
  Loaded loaded("<r/>");
  std::string text;
  void* node = nullptr;
  int count = 0;
  const std::function<bool(XMLParser&)> operations[] = {
      [&](XMLParser& p) { return p.nodeExistsXQuery("//a"); },
      [&](XMLParser& p) { return p.stringValueForXQuery("//a", text); },
      [&](XMLParser& p) { return p.getNodeListForXQuery("//[", &count) != nullptr; },
      [&](XMLParser& p) { return p.setValueForXQuery("//a", "text"); },
      [&](XMLParser& p) { return p.getNodeValueAtIndexFromNodeList(nullptr, 0, text); },
      [&](XMLParser& p) { return p.getNodeTag(nullptr, text); },
      [&](XMLParser& p) { return p.getXMLStringOfNode(nullptr, text); },
      [&](XMLParser& p) { return p.getNodeXMLString(nullptr, text); },
      [&](XMLParser& p) { return p.getNodeFirstChildString(nullptr, text); },
      [&](XMLParser& p) { return !p.getMapFromNode(nullptr).empty(); },
      [&](XMLParser& p) { return !p.getMapOfNode(nullptr).empty(); },
      [&](XMLParser& p) { return !p.getAttrsMapOfNode(nullptr).empty(); },
      [&](XMLParser& p) { return p.addChildToNode("a", "", nullptr, node); },
      [&](XMLParser& p) { return p.addChildToNode(nullptr, loaded.node()); },
      [&](XMLParser& p) { return p.addAttributeToNode(nullptr, "a", ""); },
  };
  support::CapturedLog log;
  for (const auto& operation : operations) {
    for (XMLParser* parser : {&empty, static_cast<XMLParser*>(&loaded)}) {
      EXPECT_FALSE(operation(*parser)) << "row " << &operation - operations;
      EXPECT_FALSE(log.take().empty()) << "row " << &operation - operations;
    }
  }

  EXPECT_EQ(empty.getNodeForXQuery("//%n"), nullptr);
  EXPECT_FALSE(empty.getRootNode(node));
  EXPECT_FALSE(empty.getXMLString(text));
  EXPECT_TRUE(empty.deleteNode(nullptr));
  EXPECT_THAT(log.take(),
              ElementsAre(kDebug + "XML Not initialized",
                          kDebug + "Error in getNodeForXQuery for query - //%n",
                          kDebug + "Error in getRootNode", kDebug + "Error in getXMLString",
                          kDebug + "Error in deleteNode, node is null!"));
}

TEST(XmlParser, IndentsOnlyWhereNoTextChanges) {
  Loaded parser("<r><mixed>a<b><c/></b></mixed></r>");
  void* list = nullptr;
  EXPECT_TRUE(parser.addChildToNode("list", "", parser.node(), list));
  EXPECT_FALSE(parser.addMapToNode(list, {}));
  EXPECT_TRUE(parser.addMapToNode(list, {{"b", "&amp;"}, {"a", ""}}));
  EXPECT_TRUE(parser.addAttributeToNode(list, "n", "old"));
  EXPECT_TRUE(parser.addAttributeToNode(list, "n", "é"));
  EXPECT_EQ(parser.text(), kDeclaration + R"(<r>
  <mixed>a<b><c/></b></mixed>
  <list n="é">
    <a/>
    <b>&amp;amp;</b>
  </list>
</r>
)");
}

TEST(XmlParser, WritesWellFormedTextWhateverAValueHolds) {
  const std::pair<std::string, std::string> rows[] = {
      {"<a b=\"c\">&amp; ]]> '", "<a b=\"c\">&amp; ]]> '"},
      {" \t\r\n😀 ", " \t\r\n😀 "},
      {std::string("a\0b\x1b", 4), "a\uFFFDb\uFFFD"},
      {"\xC0\xAF\xEF\xBF\xBF\xE2", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"-->--", "-->--"},
  };
  for (const auto& [value, expected] : rows) {
    Loaded parser("<r set='x'><set><old/></set><text>x</text><!--x--></r>");
    EXPECT_TRUE(parser.addChildToNode("new", value, parser.node()));
    EXPECT_TRUE(parser.addAttributeToNode(parser.node(), "new", value));
    for (const char* query : {"//set", "//@set", "//text/text()", "//comment()"}) {
      EXPECT_TRUE(parser.setValueForXQuery(query, value));
    }
    std::vector<std::string> texts;
    Loaded(parser.text()).stringValueListForXQuery("/r/* | /r/@*", texts, nullptr);
    EXPECT_THAT(texts, ElementsAreArray(std::vector(5, expected)));
  }
}

TEST(XmlParser, RefusesChangesThatWouldBreakTheTree) {
  const std::string xml = R"(<r a="1"><b>text</b></r>)";
  Loaded parser(xml);
  for (const std::string& name :
       std::vector<std::string>{"", "1a", "a b", "a/><b", "\xFF", {"a\0b", 3}}) {
    EXPECT_FALSE(parser.addChildToNode(name, "", parser.node())) << name;
    EXPECT_FALSE(parser.addAttributeToNode(parser.node(), name, "")) << name;
  }
  const std::pair<const char*, const char*> moves[] = {{"/r", "/r"},        {"/r", "//b"},
                                                       {"//@a", "//b"},     {"//b", "//@a"},
                                                       {"//b", "//text()"}, {"/", "//b"}};
  for (const auto& [child, parent] : moves) {
    EXPECT_FALSE(parser.addChildToNode(parser.node(child), parser.node(parent))) << child;
  }
  EXPECT_FALSE(parser.addAttributeToNode(parser.node("//text()"), "a", ""));
  EXPECT_EQ(parser.markup(), xml);
}

TEST(XmlParser, KeepsHandlesValidWhereverTheirNodesGo) {
  Loaded parser(R"(<r a="1"><b><c>one</c></b><d>two</d></r>)");
  void* attribute = parser.node("//@a");
  void* c = parser.node("//c");
  void* one = parser.node("//c/text()");
  void* d = parser.node("//d");
  EXPECT_TRUE(parser.setValueForXQuery("//b", "new"));
  EXPECT_TRUE(parser.deleteNode(attribute));
  EXPECT_TRUE(parser.deleteNode(d));
  EXPECT_EQ(parser.markup(), "<r><b>new</b></r>");
  EXPECT_EQ(parser.markupOf(c), "<c>one</c>");

  EXPECT_TRUE(parser.addChildToNode(one, d));
  EXPECT_TRUE(parser.addChildToNode(d, parser.node()));
  EXPECT_EQ(parser.markup(), "<r><b>new</b><d>twoone</d></r>");
  EXPECT_EQ(parser.markupOf(one), "one");
  EXPECT_EQ(parser.markupOf(attribute), R"(a="1")");
}

TEST(XmlParser, MovedNodesOutliveEitherParser) {
  for (int survivor = 0; survivor < 3; ++survivor) {
    std::unique_ptr<Loaded> parsers[] = {std::make_unique<Loaded>("<a/>"),
                                         std::make_unique<Loaded>("<b><old/></b>"),
                                         std::make_unique<Loaded>("<c xml:id='c'/>")};
    void* b = parsers[1]->node();
    void* c = parsers[2]->node();
    EXPECT_TRUE(parsers[2]->addChildToNode(c, b));
    EXPECT_TRUE(parsers[0]->addChildToNode(b, parsers[0]->node()));
    EXPECT_TRUE(parsers[2]->addChildToNode("late", "1", c));
    {
      XMLParser unloaded;
      EXPECT_TRUE(unloaded.addChildToNode("later", "2", c));
    }
    EXPECT_EQ(parsers[0]->stringValueOrEmpty("/a/b/c"), "12");

    const auto last = std::move(parsers[survivor]);
    for (auto& parser : parsers) parser.reset();
    EXPECT_EQ(last->markupOf(b),
              R"(<b><old/><c xml:id="c"><late>1</late><later>2</later></c></b>)");
    std::string text;
    EXPECT_EQ(last->getXMLString(text), survivor == 0) << "the others have lost their roots";
  }
}

TEST(XmlParser, MatchesNamesAsWrittenAndKeepsPrefixesDeclared) {
  Loaded parser(
      R"(<r xmlns="urn:d" xmlns:p="urn:a&amp;b"><a>1</a><p:a p:x="y">2</p:a><q:a>3</q:a></r>)");
  EXPECT_EQ(parser.stringValueOrEmpty("/r/a"), "1");
  EXPECT_EQ(parser.stringValueOrEmpty("//p:a/@p:x"), "y");
  EXPECT_THAT(parser.getMapFromNode(parser.node()),
              ElementsAre(Pair("a", "1"), Pair("p:a", "2"), Pair("q:a", "3")));
  EXPECT_TRUE(parser.addAttributeToNode(parser.node(), "xmlns", "urn:twice"));
  EXPECT_THAT(parser.markup(),
              StartsWith(R"(<r xmlns="urn:d" xmlns:p="urn:a&amp;b"><a>1</a><p:a p:x)"));

  const std::string alone = R"(<p:a xmlns:p="urn:a&amp;b" p:x="y">2</p:a>)";
  EXPECT_EQ(parser.markup("//p:a"), alone);
  Loaded other(R"(<o xmlns:p="urn:other"/>)");
  EXPECT_TRUE(other.addChildToNode(parser.node("//p:a"), other.node()));
  EXPECT_THAT(other.markup(), HasSubstr(alone));
}

TEST(XmlParser, ReadsAFileInItsEncodingAndWritesItInUtf8) {
  const std::string files[] = {"<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>",
                               {"\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0", 18},
                               "<a>é</a>"};
  for (const auto& bytes : files) {
    const auto path = support::writeFile(support::scratchPath("config.xml"), bytes);
    XMLParser parser;
    EXPECT_FALSE(parser.writeXMLToFilePathInUTF8(path));
    ASSERT_TRUE(parser.initWithXMLPath(path));
    EXPECT_FALSE(parser.writeXMLToFilePathInUTF8(support::scratchPath("missing/config.xml")));
    EXPECT_TRUE(parser.writeXMLToFilePathInUTF8(path));
    EXPECT_EQ(support::readFile(path), kDeclaration + "<a>é</a>\n");
  }
}

TEST(XmlBuilder, PassesOverWhatItCannotAdd) {
  TAVOUtils::XmlBuilder builder("data");
  builder.root().add("not a name").add("lost");
  builder.root().addUnlessEmpty("absent", "");
  builder.root().add("list").add("item", "1").setAttribute("name", "one");
  EXPECT_EQ(Loaded(builder.toString()).markup(),
            R"(<data><list><item name="one">1</item></list></data>)");
  EXPECT_EQ(Loaded(TAVOUtils::buildXml("r", {{"b", "<"}, {"a", ""}})).markup(),
            "<r><b>&lt;</b><a/></r>");
  EXPECT_EQ(TAVOUtils::buildXml("", {{"a", "1"}}), "");
}

}  // namespace
