#pragma once

#include <system_error>

namespace platform {

/// The calling thread's `errno`.
std::error_code lastError();

/// The number by which `error` is reported. Error numbers travel to other devices, which expect
/// those of macOS whatever system this is.
int portableErrorNumber(std::error_code error);

/// The error that a number from `portableErrorNumber` stands for.
std::error_code errorFromPortableNumber(int number);

}  // namespace platform
