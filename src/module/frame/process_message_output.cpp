#include "module/frame/process_message_output.h"

#include <cstdlib>
#include <cstring>
#include <new>

const char* ProcessMessageOutput::GetOutput(ReleaseFunction* outRelease) const {
  *outRelease = nullptr;
  if (staticText) return staticText;
  if (output.empty()) return "";

  auto* copy = static_cast<char*>(std::malloc(output.size() + 1));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, output.c_str(), output.size() + 1);
  *outRelease = &releaseOutputText;
  return copy;
}

bool ProcessMessageOutput::HasOutputData() const {
  return !GetOutputStr().empty();
}

std::string ProcessMessageOutput::GetOutputStr() const {
  return staticText && *staticText ? staticText : output;
}

bool releaseOutputText(const void* text) {
  std::free(const_cast<void*>(text));
  return true;
}
