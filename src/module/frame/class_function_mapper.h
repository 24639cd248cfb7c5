#pragma once

#include <concepts>
#include <map>
#include <string>

namespace TAVOUtils {

/// A table from message names to the member functions that handle them. It does not own the
/// objects that it names, and one thread uses it at a time.
template <class Result, class Argument, class Class>
class ClassFunctionMapper {
 public:
  struct ClassData {
    Result (Class::*memberFunction)(Argument) = nullptr;
    Class* object = nullptr;  // null stands for the object that dispatches
  };

  /// Enters a handler, in the place of an earlier one of that name.
  template <std::derived_from<Class> Handler>
  void add(const std::string& name, Result (Handler::*memberFunction)(Argument),
           Handler* object = nullptr) {
    entries[name] = {static_cast<Result (Class::*)(Argument)>(memberFunction), object};
  }

  void clear() { entries.clear(); }

  /// Calls an entry that has no object on `dispatcher`. False leaves `output` as it was.
  bool invoke(const std::string& name, Argument argument, Result& output, Class* dispatcher) const {
    const ClassData entry = find(name);
    return !entry.object && call({entry.memberFunction, dispatcher}, argument, output);
  }

  /// Calls an entry that has an object. False leaves `output` as it was.
  bool invoke(const std::string& name, Argument argument, Result& output) const {
    return call(find(name), argument, output);
  }

 private:
  ClassData find(const std::string& name) const {
    const auto entry = entries.find(name);
    return entry == entries.end() ? ClassData{} : entry->second;
  }

  static bool call(const ClassData& entry, Argument argument, Result& output) {
    if (!entry.memberFunction || !entry.object) return false;
    output = (entry.object->*entry.memberFunction)(argument);
    return true;
  }

  std::map<std::string, ClassData> entries;
};

}  // namespace TAVOUtils
