#pragma once
// The skeleton readers parse through the platform's bounded JSON reader.

#include "platform/core/json_budget.h"

namespace kestrova::skeletal {

using JsonBudget = platform::JsonBudget;

}  // namespace kestrova::skeletal
