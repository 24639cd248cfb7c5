#pragma once

#include <string>
#include <utility>

#include "notification_module.h"

/// A handler's reply: a static text, or a text of its own. It is a plain value.
class ProcessMessageOutput {
 public:
  static constexpr const char* kSuccess = "Success";
  static constexpr const char* kFailure = "Failure";

  ProcessMessageOutput() = default;
  /// Keeps the pointer, and hands it to the host: the text must never go away.
  ProcessMessageOutput(const char* staticText) : staticText(staticText) {}
  ProcessMessageOutput(std::string output) : output(std::move(output)) {}

  /// The reply for the host. `outRelease` receives the function that releases it, or null.
  const char* GetOutput(ReleaseFunction* outRelease) const;
  bool HasOutputData() const;
  std::string GetOutputStr() const;

  std::string output;
  const char* staticText = nullptr;  // when set, the host gets it in place of `output`
};

/// The module's `ReleaseFunction`.
bool releaseOutputText(const void* text);
