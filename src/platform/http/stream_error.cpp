/*
 * Turns a standard error into the POSIX domain's portable number.
 */
#include "platform/http/stream_error.h"

#include "platform/error_numbers.h"

namespace platform {

StreamError StreamError::posix(std::errc error) {
  return {Domain::Posix, portableErrorNumber(std::make_error_code(error))};
}

}  // namespace platform
