#pragma once

#include <memory>
#include <string>

#include "notification_module.h"

namespace host {

/// The three functions by which a host drives the module.
struct EntryPoints {
  decltype(&::initialize) initialize;
  decltype(&::processMessage) processMessage;
  decltype(&::finalize) finalize;
};

/// The module's library, loaded for as long as this object lives.
class ModuleLibrary {
 public:
  /// Throws `std::runtime_error` when the file cannot be loaded.
  explicit ModuleLibrary(const std::string& path);

  /// Throws `std::runtime_error` when the library lacks one.
  EntryPoints entryPoints() const;

 private:
  std::unique_ptr<void, int (*)(void*)> handle;
};

}  // namespace host
