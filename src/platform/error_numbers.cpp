#include "platform/error_numbers.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace platform {
namespace {

struct ErrorNumber {
  int native;
  int portable;
};

/// Up to ERANGE the two systems agree, but for the first two rows.
constexpr auto kDifferences = std::to_array<ErrorNumber>({
    {EDEADLK, 11},      {EAGAIN, 35},          {EINPROGRESS, 36},     {EALREADY, 37},
    {ENOTSOCK, 38},     {EDESTADDRREQ, 39},    {EMSGSIZE, 40},        {EPROTOTYPE, 41},
    {ENOPROTOOPT, 42},  {EPROTONOSUPPORT, 43}, {ESOCKTNOSUPPORT, 44}, {ENOTSUP, 45},
    {EPFNOSUPPORT, 46}, {EAFNOSUPPORT, 47},    {EADDRINUSE, 48},      {EADDRNOTAVAIL, 49},
    {ENETDOWN, 50},     {ENETUNREACH, 51},     {ENETRESET, 52},       {ECONNABORTED, 53},
    {ECONNRESET, 54},   {ENOBUFS, 55},         {EISCONN, 56},         {ENOTCONN, 57},
    {ESHUTDOWN, 58},    {ETOOMANYREFS, 59},    {ETIMEDOUT, 60},       {ECONNREFUSED, 61},
    {ELOOP, 62},        {ENAMETOOLONG, 63},    {EHOSTDOWN, 64},       {EHOSTUNREACH, 65},
    {ENOTEMPTY, 66},    {EUSERS, 68},          {EDQUOT, 69},          {ESTALE, 70},
    {ENOLCK, 77},       {ENOSYS, 78},          {EOVERFLOW, 84},       {ECANCELED, 89},
    {EIDRM, 90},        {EILSEQ, 92},          {EPROTO, 100},
});

/// An error without a counterpart must not pass for another one: it becomes EIO.
int translate(int number, int ErrorNumber::*from, int ErrorNumber::*to) {
  const auto* row = std::ranges::find(kDifferences, number, from);
  if (row != kDifferences.end()) return row->*to;
  return number <= ERANGE ? number : EIO;
}

}  // namespace

std::error_code lastError() {
  return {errno, std::generic_category()};
}

int portableErrorNumber(std::error_code error) {
  return translate(error.value(), &ErrorNumber::native, &ErrorNumber::portable);
}

std::error_code errorFromPortableNumber(int number) {
  return {translate(number, &ErrorNumber::portable, &ErrorNumber::native), std::generic_category()};
}

FileError fileErrorOf(std::error_code error) {
  switch (error.value()) {
    case ENOENT:
      return FileError::NoSuchFile;
    case EACCES:
    case EPERM:
      return FileError::NoPermission;
    case ENAMETOOLONG:
    case ENOTDIR:
    case ELOOP:
      return FileError::InvalidName;
    case EEXIST:
      return FileError::Exists;
    case ENOSPC:
    case EDQUOT:
      return FileError::OutOfSpace;
    case EROFS:
      return FileError::ReadOnlyVolume;
    default:
      return FileError::Unknown;
  }
}

}  // namespace platform
