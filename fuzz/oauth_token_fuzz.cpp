// Arbitrary bytes as the answer to a token grant: a token with every member,
// or none; never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "api/api_transport.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::api::ApiTransport;
  platform::Log::SetConsoleEnabled(false);
  static const auto transport =
      std::make_shared<ApiTransport>(std::nullopt, "https://api.test/", "https://api.test/oauth", "client", "secret",
                                     "user", "password", kestrova::api::UserEnums::AppType::Kind1);
  transport->AcceptTokenAnswer(std::vector<uint8_t>(data, data + size));
  return 0;
}
