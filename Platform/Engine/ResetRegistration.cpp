/*
 * Hands the constructor's arguments straight to ProcessStateRegistry::Register and keeps nothing
 * in the object itself.
 */
#include "Platform/Engine/ResetRegistration.h"

namespace Engine {

ResetRegistration::ResetRegistration(ResetLayer layer, std::string_view name,
                                     ProcessStateRegistry::ResetFunction reset) {
    ProcessStateRegistry::Register(layer, name, reset);
}

}  // namespace Engine
