#pragma once
// Small enumerations the server records carry as plain integers; any value is
// kept as received.

#include <cstdint>
#include <string_view>

#include "api/record.h"

namespace kestrova::api {

namespace UserEnums {

// The audience a drama is written for: 2 takes the male variants, every other
// value (0 included) the female ones.
enum class Sex : int32_t { Female = 1, Male = 2, Both = 3 };

// The kind of app, sent as "X-appType"; 0 is a kind the client does not know.
enum class AppType : int32_t { Unknown = 0, Kind1 = 1, Kind2 = 2, Kind3 = 3 };

// The operating system, sent as "X-osType"; the client always sends 2.
enum class OsType : int32_t { Ios = 1, Android = 2 };

}  // namespace UserEnums

template <>
struct EnumInfo<UserEnums::Sex> {
  static constexpr std::string_view kName = "UserEnums.Sex";
};
template <>
struct EnumInfo<UserEnums::AppType> {
  static constexpr std::string_view kName = "UserEnums.AppType";
};
template <>
struct EnumInfo<UserEnums::OsType> {
  static constexpr std::string_view kName = "UserEnums.OsType";
};

}  // namespace kestrova::api
