#pragma once

// Registers one class's reset with the process-state registry when it is constructed. Meant as
// a namespace-scope constant in the class's own source file, so that it runs during static
// initialisation; see ProcessStateRegistry.h for the contract.
//
//   const Engine::ResetRegistration kReset{Engine::ResetLayer::Engine, "Time", &Engine::Time::ResetForTests};

#include <string_view>

#include "Platform/Engine/ProcessStateRegistry.h"
#include "Platform/Engine/ResetLayer.h"

namespace Engine {

class ResetRegistration {
public:
    ResetRegistration(ResetLayer layer, std::string_view name, ProcessStateRegistry::ResetFunction reset);
    ResetRegistration(const ResetRegistration&) = delete;
    ResetRegistration& operator=(const ResetRegistration&) = delete;
};

}  // namespace Engine
