#pragma once

#include <optional>
#include <string>
#include <system_error>
#include <vector>

/// Runs other programs, from any thread and without a shell. `program` is a path, and is not
/// searched for.
///
/// A program gets the host's environment and its three standard descriptors, but no other
/// descriptor and no blocked or ignored signal. It is never the host's child, so it may outlive the
/// library, and it does not matter what the host does about SIGCHLD.
namespace platform {

/// Starts a program in a session of its own, and does not wait for it to end.
[[nodiscard]] std::error_code startProgram(const std::string& program,
                                           const std::vector<std::string>& arguments);

/// Waits for the program and gives its exit status; nothing when it could not be started or a
/// signal ended it. With `output`, its standard output is appended there.
[[nodiscard]] std::optional<int> runProgram(const std::string& program,
                                            const std::vector<std::string>& arguments,
                                            std::string* output = nullptr);

}  // namespace platform
