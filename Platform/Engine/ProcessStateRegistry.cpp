/*
 * Collects reset functions in one process-wide list and runs them from the highest layer down.
 * Register appends to the list, Entries returns a sorted copy, and both reset calls walk such a
 * copy, leaving the list itself in registration order.
 */
#include "Platform/Engine/ProcessStateRegistry.h"

#include <algorithm>

namespace Engine {

namespace {

std::vector<ProcessStateRegistry::Entry>& List() {
    static std::vector<ProcessStateRegistry::Entry> entries;
    return entries;
}

}  // namespace

void ProcessStateRegistry::Register(ResetLayer layer, std::string_view name, ResetFunction reset) {
    List().push_back({layer, name, reset});
}

std::vector<ProcessStateRegistry::Entry> ProcessStateRegistry::Entries() {
    std::vector<Entry> ordered = List();
    // Stable, so that registration order holds within a layer.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Entry& a, const Entry& b) { return a.layer > b.layer; });
    return ordered;
}

// Engine is the lowest layer, so the filter in ResetDownTo lets every entry through.
void ProcessStateRegistry::ResetAll() { ResetDownTo(ResetLayer::Engine); }

void ProcessStateRegistry::ResetDownTo(ResetLayer lowest) {
    for (const Entry& entry : Entries()) {
        if (entry.layer >= lowest) entry.reset();
    }
}

}  // namespace Engine
