#pragma once

#include <libxml/globals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <new>
#include <string>
#include <string_view>

#include "platform/c_handle.h"

/// What the files of this folder share in their use of libxml2.
namespace platform::libxml {

using Document = CHandle<xmlDoc, &xmlFreeDoc>;

/// Comes before any other use of the library. Any thread may call it.
void initialize();

/// An object that the library has just allocated.
template <class T>
T* allocated(T* object) {
  if (!object) throw std::bad_alloc();
  return object;
}

inline void release(xmlChar* chars) {
  xmlFree(chars);
}

/// A text that the library has allocated.
using Chars = CHandle<xmlChar, &release>;

inline const xmlChar* charsOf(const std::string& text) {
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

inline std::string_view textOf(const xmlChar* chars) {
  return chars ? reinterpret_cast<const char*>(chars) : "";
}

/// Documents and attributes begin like nodes, and the library takes them as such.
inline xmlNode* asNode(void* object) {
  return static_cast<xmlNode*>(object);
}

/// Takes the errors of the calling thread for as long as it lives. They would otherwise go to
/// standard error or to the host's handlers, which other threads keep meanwhile.
class ErrorCapture {
 public:
  ErrorCapture();
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;
  ~ErrorCapture();

  /// Of the first among the gravest errors.
  std::string description() const;

 private:
  static void record(void* capture, xmlError* error) noexcept;

  xmlGenericErrorFunc hostTextHandler;
  void* hostTextContext;
  xmlStructuredErrorFunc hostHandler;
  void* hostContext;
  xmlError gravest{};
};

}  // namespace platform::libxml
