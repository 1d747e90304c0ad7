#pragma once
// Decoding an answer body in a test: the record, or the decoder's error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/record_codecs.h"
#include "tests/api/test_util.h"

namespace kestrova::api::test {

template <typename T>
T MustDecode(const V& body) {
  auto result = DecodeRecord<T>(Pack(body));
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
  return result.ok() ? std::move(*result) : T{};
}

template <typename T>
std::string DecodeError(const std::vector<uint8_t>& bytes) {
  auto result = DecodeRecord<T>(bytes);
  return result.ok() ? std::string("decoded") : result.error();
}

}  // namespace kestrova::api::test
