#include "platform/xml/libxml.h"

#include <dlfcn.h>
#include <libxml/parser.h>

#include <mutex>
#include <utility>

namespace platform::libxml {
namespace {

void ignoreText(void* /*context*/, const char* /*format*/, ...) {}

/// The library frees what it keeps for a thread when that thread ends. The host's threads may end
/// after the host has unloaded us, so the library must not go with us.
void keepLoaded() {
  Dl_info library{};
  if (dladdr(reinterpret_cast<void*>(&xmlInitParser), &library) == 0) return;
  void* handle = dlopen(library.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  if (handle) dlclose(handle);
}

}  // namespace

void initialize() {
  // It is never cleaned up from here: the host may be using it too.
  static std::once_flag once;
  std::call_once(once, [] {
    keepLoaded();
    xmlInitParser();
  });
}

// These four "globals" of the library are variables of the calling thread.
ErrorCapture::ErrorCapture()
    : hostTextHandler(std::exchange(xmlGenericError, ignoreText)),
      hostTextContext(std::exchange(xmlGenericErrorContext, this)),
      hostHandler(std::exchange(xmlStructuredError, record)),
      hostContext(std::exchange(xmlStructuredErrorContext, this)) {}

ErrorCapture::~ErrorCapture() {
  xmlGenericError = hostTextHandler;
  xmlGenericErrorContext = hostTextContext;
  xmlStructuredError = hostHandler;
  xmlStructuredErrorContext = hostContext;
  xmlResetError(&gravest);
}

std::string ErrorCapture::description() const {
  const std::string_view message = gravest.message ? gravest.message : "Unknown error";
  // The document may hold a secret. Further lines quote it, and so does a message with arguments:
  // an unescaped "&" or "<" in a password makes the rest of it the name of an entity or a tag.
  const bool quotesDocument = gravest.domain != XML_FROM_XPATH && gravest.str1;
  const std::string summary = quotesDocument ? "Parser error " + std::to_string(gravest.code)
                                             : std::string(message.substr(0, message.find('\n')));
  return gravest.line > 0 ? "Line " + std::to_string(gravest.line) + ": " + summary : summary;
}

void ErrorCapture::record(void* capture, xmlError* error) noexcept {
  xmlError& gravest = static_cast<ErrorCapture*>(capture)->gravest;
  if (error->level > gravest.level) xmlCopyError(error, &gravest);
}

}  // namespace platform::libxml
