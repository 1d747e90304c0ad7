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

KESTROVA_ENUM(Sex, "UserEnums.Sex", KESTROVA_ENUMERATOR(Female), KESTROVA_ENUMERATOR(Male), KESTROVA_ENUMERATOR(Both))
KESTROVA_ENUM(AppType, "UserEnums.AppType", KESTROVA_ENUMERATOR(Unknown), KESTROVA_ENUMERATOR(Kind1),
              KESTROVA_ENUMERATOR(Kind2), KESTROVA_ENUMERATOR(Kind3))
KESTROVA_ENUM(OsType, "UserEnums.OsType", KESTROVA_ENUMERATOR(Ios), KESTROVA_ENUMERATOR(Android))

}  // namespace UserEnums

}  // namespace kestrova::api
