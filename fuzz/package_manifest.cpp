// Fuzzed bytes as a signed package's manifest: the reader, which works from the JSON parser's
// events, never raises and answers as a reading of the whole text as one JSON document does
// (the same code, resource version and files, a key given twice counting with its last value),
// and a copy or a move of what it read lists the same files.

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/Unpack/PackageManifest.h"
#include "Platform/Unpack/TOOLUnCompress.h"
#include "fuzz/FuzzEnvironment.h"

namespace {

using Unpack::PackageManifest;

struct DocumentReading {
    int code = FC_ERR_BAD_MANIFEST;
    int64_t version = 0;
    std::map<std::string, PackageManifest::File> files;
};

bool ExactKeys(const nlohmann::json& object, std::initializer_list<const char*> keys) {
    if (!object.is_object() || object.size() != keys.size()) return false;
    for (const char* key : keys) {
        if (!object.contains(key)) return false;
    }
    return true;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The form read from the whole document: the reference the reader is held to.
DocumentReading ReadDocument(std::string_view text) {
    DocumentReading reading;
    const nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded() || !ExactKeys(document, {"resourceVersion", "files"})) return reading;
    const nlohmann::json& version = document.at("resourceVersion");
    if (version.is_number_unsigned()) {
        if (version.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return reading;
        reading.version = static_cast<int64_t>(version.get<uint64_t>());
    } else if (version.is_number_integer()) {
        reading.version = version.get<int64_t>();
    } else {
        return reading;
    }
    const nlohmann::json& files = document.at("files");
    if (!files.is_array()) return reading;
    for (const nlohmann::json& item : files) {
        if (!ExactKeys(item, {"name", "size", "sha256"})) return reading;
        const nlohmann::json& name = item.at("name");
        const nlohmann::json& size = item.at("size");
        const nlohmann::json& sha256 = item.at("sha256");
        if (!name.is_string() || !size.is_number_unsigned() || !sha256.is_string()) return reading;
        PackageManifest::File file;
        file.size = size.get<uint64_t>();
        const std::string& hex = sha256.get_ref<const std::string&>();
        if (hex.size() != 64) return reading;
        for (size_t i = 0; i < file.sha256.size(); ++i) {
            const int high = Hex(hex[2 * i]);
            const int low = Hex(hex[2 * i + 1]);
            if (high < 0 || low < 0) return reading;
            file.sha256[i] = static_cast<uint8_t>(high << 4 | low);
        }
        if (!reading.files.emplace(name.get<std::string>(), file).second) return reading;
    }
    reading.code = FC_OK;
    return reading;
}

bool SameFiles(const PackageManifest& manifest, const DocumentReading& reading) {
    if (manifest.Files().size() != reading.files.size()) return false;
    auto expected = reading.files.begin();
    for (const auto& [name, file] : manifest.Files()) {
        if (name != expected->first || file.size != expected->second.size ||
            file.sha256 != expected->second.sha256) {
            return false;
        }
        if (manifest.Files().find(name) == manifest.Files().end()) return false;
        ++expected;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::FuzzEnvironment::Once();
    const std::string_view text = Fuzz::AsText(data, size);
    PackageManifest manifest;
    const int code = manifest.Parse(text);
    Fuzz::Check(code == FC_OK || code == FC_ERR_BAD_MANIFEST, "the manifest reader answered another code");
    // The document is read only where the reader's own cap on the nesting lets the text through.
    {
        const bool shallow = PackageManifest::WithinNestingCap(text);
        if (shallow) {
            const DocumentReading reading = ReadDocument(text);
            Fuzz::Check(code == reading.code, "the manifest reader and a reading of the document disagree");
            if (code == FC_OK) {
                Fuzz::Check(manifest.ResourceVersion() == reading.version, "the resource versions differ");
                Fuzz::Check(SameFiles(manifest, reading), "the files differ from the document's");
            }
        }
    }
    if (code == FC_OK) {
        PackageManifest copy = manifest;
        PackageManifest moved = std::move(copy);
        PackageManifest assigned;
        assigned = moved;
        Fuzz::Check(SameFiles(moved, ReadDocument(text)) && SameFiles(assigned, ReadDocument(text)),
                    "a copied or moved manifest lists other files");
    }
    return 0;
}
