#pragma once

#include <string>
#include <string_view>

/// Every test runs in a sandbox: a fresh temporary folder that holds its home folder, an
/// environment without proxies or languages, real time, no console user and no log sinks. Whatever
/// the test changes of these is undone when it ends.
namespace support {

/// A path in the test's temporary folder. Nothing is created.
std::string scratchPath(const std::string& relative = "");

/// A path in the test's home folder. Nothing is created.
std::string homePath(const std::string& relative = "");

/// Sets a variable, or removes it when `value` is null. Call it before any thread starts.
void setEnvironment(const char* name, const char* value);
inline void setEnvironment(const char* name, const std::string& value) {
  setEnvironment(name, value.c_str());
}

/// Has `action` run at the end of every test of this program, while the sandbox still stands.
/// It returns true, so that it can initialise a constant.
bool runAfterEachTest(void (*action)());

/// Writes a file with the folders above it, and returns `path`.
std::string writeFile(const std::string& path, std::string_view bytes);

/// Writes an executable shell script, and returns `path`.
std::string writeScript(const std::string& path, const std::string& body);

/// Fails the test when the file cannot be read.
std::string readFile(const std::string& path);

}  // namespace support
