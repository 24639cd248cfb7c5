#include "module/frame/message_object.h"

#include <gmock/gmock.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "support/flattened.h"

using support::flattened;
using testing::HasSubstr;

namespace {

constexpr MessageStruct kRecord{
    3,     "type", "tid",   "tver",    "tinst",
    "sid", "sver", "sinst", "name",    "<data><module>m</module></data>",
    true,  false,  true,    "request", true,
    false, true};

const std::string kCommandXml =
    "<command><requestID>request</requestID><targetType>type</targetType><targetID>tid</targetID>"
    "<targetVersion>tver</targetVersion><targetInstanceID>tinst</targetInstanceID>"
    "<sourceID>sid</sourceID><sourceVersion>sver</sourceVersion>"
    "<sourceInstanceID>sinst</sourceInstanceID><message>name</message><isAsync>true</isAsync>"
    "<enableLog>false</enableLog><mainThread>true</mainThread><isMsgExternal>true</isMsgExternal>"
    "<isInterProcessMsg>false</isInterProcessMsg><isInterCoreMsg>true</isInterCoreMsg>"
    "<xmlData><data><module>m</module></data></xmlData></command>";

TEST(MessageObject, CarriesEveryFieldThroughRecordsCopiesAndTheCommandXml) {
  auto original = std::make_unique<MessageObject>(kRecord);
  original->convertToMessageStruct();
  const MessageObject copy = *original;
  original.reset();

  const MessageStruct* image = copy.convertToMessageStruct();
  EXPECT_EQ(image->structVersion, 3);
  EXPECT_EQ(flattened(MessageObject(*image).ConvertToXMLString()), kCommandXml);

  MessageObject read(copy.ConvertToXMLString());
  EXPECT_FALSE(read.isMsgExternal || read.isInterCoreMsg);
  read.isMsgExternal = read.isInterCoreMsg = true;
  EXPECT_EQ(flattened(read.ConvertToXMLString()), kCommandXml);
}

TEST(MessageObject, ReadsNoByteBeyondTheVersionOfARecord) {
  const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  auto* pages = static_cast<char*>(
      ::mmap(nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_EQ(::mprotect(pages + pageSize, pageSize, PROT_NONE), 0);

  // Each record ends where the readable memory does, so that reading a later field faults. A
  // version-2 record ends in the middle of a word, though, and a record must begin on one: the
  // bytes after its last field are set, so that reading them as flags shows.
  struct Version {
    int number;
    std::size_t end;   // of its last field
    std::size_t size;  // in memory
  };
  for (const auto& [number, end, size] :
       {Version{1, offsetof(MessageStruct, mainThread) + 1, offsetof(MessageStruct, requestID)},
        Version{2, offsetof(MessageStruct, isMsgExternal) + 1, sizeof(MessageStruct)}}) {
    auto* record = reinterpret_cast<MessageStruct*>(pages + pageSize - size);
    std::memcpy(record, &kRecord, end);
    std::memset(reinterpret_cast<char*>(record) + end, true, size - end);
    record->structVersion = number;
    ASSERT_TRUE(MessageObject::IsValidMessageStruct(record));

    const MessageObject message(*record);
    EXPECT_TRUE(message.mainThread);
    EXPECT_STREQ(message.convertToMessageStruct()->requestID, number == 2 ? "request" : "");
    EXPECT_EQ(message.isMsgExternal, number == 2);
    EXPECT_FALSE(message.isInterProcessMsg || message.isInterCoreMsg) << number;
  }
  ::munmap(pages, 2 * pageSize);
}

TEST(MessageObject, ARecordNeedsEveryTextButTheRequestId) {
  using M = MessageStruct;
  for (const auto text :
       {&M::targetType, &M::targetID, &M::targetVersion, &M::targetInstanceID, &M::sourceID,
        &M::sourceVersion, &M::sourceInstanceID, &M::message, &M::xmlData, &M::requestID}) {
    MessageStruct record = kRecord;
    record.*text = nullptr;
    EXPECT_EQ(MessageObject::IsValidMessageStruct(&record), text == &M::requestID);
  }
}

TEST(MessageObject, KeepsItsDefaultsForWhatTheCommandXmlDoesNotSayExactly) {
  for (const std::string xml :
       {"", "not XML", "<command><isAsync>TRUE</isAsync><enableLog>False</enableLog></command>"}) {
    const MessageObject message(xml);
    EXPECT_EQ(message.targetType, "Invalid");
    EXPECT_TRUE(message.enableLog);
    EXPECT_FALSE(message.isAsync || message.mainThread);
  }
  EXPECT_EQ(MessageObject("<command><targetType/></command>").targetType, "");
}

TEST(MessageObject, ATextPayloadComesBackEscaped) {
  MessageObject message;
  EXPECT_THAT(message.ConvertToXMLString(), HasSubstr("<xmlData/>"));
  message.xmlData = "a < b";
  EXPECT_EQ(MessageObject(message.ConvertToXMLString()).xmlData, "a &lt; b");
}

}  // namespace
