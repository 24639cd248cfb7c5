#include "download/service/http_commmunicator_input_params.h"

#include <utility>

void HttpCommmunicatorInputParams::setRequestData(Bytes data) {
  if (!data.empty()) requestData = std::move(data);
}

void HttpCommmunicatorInputParams::setResponseData(Bytes data) {
  if (!data.empty()) responseData = std::move(data);
}

std::uint64_t HttpCommmunicatorInputParams::getResponseData(std::uint8_t** out) {
  if (!responseData.empty()) *out = responseData.data();
  return responseData.size();
}
