#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace records {

/// A value of an enumeration, and the word by which it travels to and from the host.
template <class Value>
struct Word {
  Value value;
  std::string_view text;
};

template <class Value>
Word(Value, const char*) -> Word<Value>;

/// The words of an enumeration. The first is the fallback: it stands for every text and every value
/// that the table lacks. Of two entries for one text or one value the earlier counts.
template <class Value, std::size_t Size>
class WordTable {
 public:
  template <class... Others>
  constexpr explicit WordTable(Word<Value> fallback, Others... others)
      : words{fallback, others...} {}

  Value valueOf(std::string_view text) const { return find(text, &Word<Value>::text).value; }
  std::string textOf(Value value) const {
    return std::string(find(value, &Word<Value>::value).text);
  }

 private:
  const Word<Value>& find(auto key, auto member) const {
    const auto found = std::ranges::find(words, key, member);
    return found != words.end() ? *found : words.front();
  }

  std::array<Word<Value>, Size> words;
};

template <class Value, class... Others>
WordTable(Word<Value>, Others...) -> WordTable<Value, 1 + sizeof...(Others)>;

}  // namespace records
