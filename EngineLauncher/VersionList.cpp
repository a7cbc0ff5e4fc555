#include "EngineLauncher/VersionList.h"

#include <memory>
#include <pugixml.hpp>

#include "EngineLauncher/CI.h"

namespace Launcher {

ResPackageLookup FindResPackage(std::span<const uint8_t> document, int nCurResVersion) {
    std::unique_ptr<pugi::xml_document> root;
    CI::TryParse(document, root);
    ResPackageLookup lookup;
    const pugi::xml_node appName = root->document_element().child("AppName");
    if (!appName) return lookup;
    const std::string current = std::to_string(nCurResVersion);
    for (pugi::xml_node entry = appName.first_child(); entry; entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element) continue;
        if (CI::GetString(entry, "id") != current) continue;
        lookup.name = CI::GetString(entry, "name");
        lookup.size = CI::GetInt(entry, "size");
        lookup.result = IsPlainFileName(lookup.name) ? ResPackageLookup::Result::Found
                                                     : ResPackageLookup::Result::BadName;
        return lookup;
    }
    lookup.result = ResPackageLookup::Result::NoMatch;
    return lookup;
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

}  // namespace Launcher
