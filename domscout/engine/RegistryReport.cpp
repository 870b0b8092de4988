/*
 * Gives each registry state its fixed lower-case word; a value outside the enum falls through to
 * "healthy".
 */
#include "engine/RegistryReport.h"

const char *RegistryStateName(RegistryState state)
{
    switch (state) {
    case RegistryState::Healthy:
        return "healthy";
    case RegistryState::Throttled:
        return "throttled";
    case RegistryState::Failing:
        return "failing";
    case RegistryState::Down:
        return "down";
    }
    return "healthy";
}
