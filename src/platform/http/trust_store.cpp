#include "platform/http/trust_store.h"

#include <curl/curl.h>

#include "platform/environment.h"

namespace platform {

TrustStore systemTrustStore() {
  TrustStore given{.file = environmentVariable("SSL_CERT_FILE"),
                   .folder = environmentVariable("SSL_CERT_DIR")};
  if (!given.file.empty() || !given.folder.empty()) return given;

  // The system keeps its certificates in both forms. A connection reads just the one that it needs
  // from the folder, whereas loading the whole file takes tens of milliseconds.
  const curl_version_info_data& library = *curl_version_info(CURLVERSION_NOW);
  if (library.capath) return {.folder = library.capath};
  return {.file = library.cainfo ? library.cainfo : ""};
}

}  // namespace platform
