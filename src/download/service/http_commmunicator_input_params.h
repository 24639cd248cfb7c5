#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/// Describes one HTTP exchange. A download uses only the URL and the headers.
class HttpCommmunicatorInputParams {
 public:
  using Bytes = std::vector<std::uint8_t>;

  /// Both ignore an empty buffer.
  void setRequestData(Bytes data);
  void setResponseData(Bytes data);

  void clearRequestData() { requestData = Bytes(); }
  void clearResponseData() { responseData = Bytes(); }

  /// Points `*out` at the response, which stays this object's, if there is one. Returns its size.
  std::uint64_t getResponseData(std::uint8_t** out);

  std::string url;
  std::map<std::string, std::string> requestHeaders;

 private:
  Bytes requestData;
  Bytes responseData;
};
