/*
 * Runs one request through its redirects until a response is left for the reader. For each
 * exchange `takeHead` decides whether the response is a redirect, and `takeBytes` then either
 * skips the body or writes it to the buffer. `run` follows the target that `takeHead` left behind,
 * or returns the result.
 */
#include "platform/http/transfer.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "platform/http/ascii.h"
#include "platform/http/curl_connection.h"

namespace platform {
namespace {

constexpr int kMaxRedirects = 16;
constexpr std::array kRedirectStatuses{HttpStatus::MovedPermanently, HttpStatus::Found,
                                       HttpStatus::SeeOther, HttpStatus::TemporaryRedirect,
                                       HttpStatus::PermanentRedirect};

/// Reading the bodies of redirects keeps their connections usable; more than this is not worth it.
constexpr std::size_t kMaxSkippedBytes = std::size_t{64} << 10;

bool isRedirect(HttpStatus status) {
  return std::ranges::count(kRedirectStatuses, status) > 0;
}

}  // namespace

std::optional<StreamError> Transfer::run(CurlConnection& connection) try {
  const ResponseSink sink{std::bind_front(&Transfer::takeHead, this),
                          std::bind_front(&Transfer::takeBytes, this)};
  // Sixteen redirects are followed, so up to 17 exchanges run; a redirect in the last one ends in
  // the error below.
  for (int redirects = 0; redirects <= kMaxRedirects; ++redirects) {
    const auto error = connection.exchange(request, url, sink, response->abandonment());
    auto target = std::exchange(redirect, std::nullopt);
    // With a redirect at hand `error` is ignored, since `takeBytes` may itself have cut the
    // exchange short.
    if (!target) return error;
    moveOn(std::move(*target));
  }
  return StreamError::http(StreamError::kRedirectLoop);
} catch (const std::exception&) {
  return StreamError::posix(std::errc::not_enough_memory);
}

void Transfer::takeHead(HttpResponseHead head) {
  for (const auto& [name, value] : head.fields) {
    if (ascii::lowerCase(name) == "set-cookie") cookies.push_back({url.text, value});
  }
  // A redirect to anything but HTTP and HTTPS is a response like any other.
  const auto location = head.fields.find("Location");
  if (location && isRedirect(head.status)) redirect = url.resolve(*location);
  if (redirect) return;

  head.cookies = std::move(cookies);
  response->setHead(std::move(head));
}

bool Transfer::takeBytes(std::string_view bytes) {
  if (!redirect) return response->write(bytes);
  // Counts over all redirects of this transfer, not for each body.
  skippedBytes += bytes.size();
  return skippedBytes <= kMaxSkippedBytes;
}

void Transfer::moveOn(Url target) {
  // Compared before `url` changes. Fields once removed stay away, even if a later redirect leads
  // back to the first origin.
  if (!target.hasOriginOf(url)) {
    request.fields.remove("Authorization");
    request.fields.remove("Cookie");
  }
  url = std::move(target);
}

}  // namespace platform
