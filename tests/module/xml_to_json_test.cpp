#include "module/xml_to_json.h"

#include <gtest/gtest.h>

namespace {

// The texts are literals, in memory that cannot be written.
TEST(XmlToJson, ConvertsElementsAttributesAndTexts) {
  const std::pair<const char*, const char*> rows[] = {
      {" \n", "{}"},
      {"<?xml version='1.0'?><!--c--><a>\n</a>", R"({"a":null})"},
      {"<a> 1 </a><a x='&lt;' y=''/>", R"({"a":" 1 ","a":{"@x":"<","@y":""}})"},
      {"<n id='7'>hi</n>", R"({"n":{"#text":"hi","@id":"7"}})"},
      {"<n id='7'><![CDATA[&lt;]]></n>", R"({"n":{"@id":"7","#text":"&lt;"}})"},
      {"<![CDATA[top]]>", R"({"":"top"})"},
      {"<a>&amp;\"\\/\t&#31;&#233;</a>", R"({"a":"&\"\\/\t\u001Fé"})"},
      {"<r>x<b/>y</r>", R"({"r":{"b":null,"#text":["x","y"]}})"},
      {"<r x='1'><a>1</a><b>2</b><a>3</a><c/></r>",
       R"({"r":{"@x":"1","b":"2","a":["1","3"],"c":null}})"},
      {"<r><a/><b/><c/><a>2</a><d/><a><e/></a></r>",
       R"({"r":{"c":null,"b":null,"d":null,"a":[null,"2",{"e":null}]}})"},
      {"<a>1</b>", R"({"a":"1"})"},
  };
  for (const auto& [xml, json] : rows) EXPECT_EQ(xml2json(xml), json) << xml;
}

TEST(XmlToJson, ThrowsOnMalformedXml) {
  for (const char* xml : {"text", "<a>", "<a x='1></a>"}) {
    EXPECT_THROW(xml2json(xml), rapidxml::parse_error) << xml;
  }
}

}  // namespace
