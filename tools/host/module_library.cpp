#include "host/module_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace host {
namespace {

void* orThrow(void* result) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the loader keeps one error text for each thread
  if (!result) throw std::runtime_error(::dlerror());
  return result;
}

template <class Function>
void resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(orThrow(::dlsym(library, name)));
}

}  // namespace

ModuleLibrary::ModuleLibrary(const std::string& path)
    : handle(orThrow(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)), &::dlclose) {}

EntryPoints ModuleLibrary::entryPoints() const {
  EntryPoints entryPoints{};
  resolve(handle.get(), "initialize", entryPoints.initialize);
  resolve(handle.get(), "processMessage", entryPoints.processMessage);
  resolve(handle.get(), "finalize", entryPoints.finalize);
  return entryPoints;
}

}  // namespace host
