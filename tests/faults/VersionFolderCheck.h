#pragma once

// Looks at a persistent-data folder after a run and names the state of its version folder,
// checked on its own terms rather than through the launcher's code: "Version/Update.ver", the
// kept manifests "Version/_manifests/<N>.json" with their Ed25519 signatures ".sig", and every
// file of the folder against the newest manifest that lists it (size and SHA-256).
//
//   Faults::VersionFolderCheck check(publicKey, "1.0.0");
//   Faults::FolderState state = check.Check(persistentFolder);
//   if (state.kind == Faults::FolderState::Kind::Verified) ... state.version, state.moduleSha256
//
// The states:
//   None        no version folder
//   Verified    Update.ver names the newest kept manifest, every manifest verifies, every listed
//               file is there with its size and hash, and nothing else is
//   Mixed       the folder holds parts of two versions: a listed file missing, a file that has
//               an older manifest's content, manifests newer or older than Update.ver, no
//               readable Update.ver
//   Unverified  a manifest that does not verify, a file no manifest vouches for (unlisted, or
//               content no manifest lists), a link or special file

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Faults {

struct FolderState {
    enum class Kind { None, Verified, Mixed, Unverified };
    Kind kind = Kind::None;
    // Update.ver's resource version (Verified only).
    int version = 0;
    // The SHA-256 (hex) of the folder's game module "android/clr/eg1.bin" when Verified and
    // present; empty otherwise.
    std::string moduleSha256;
    // Why the folder is Mixed or Unverified.
    std::string problem;
    // What an interrupted update may leave beside the version folder.
    bool stagingLeft = false;
    bool downloadLeft = false;

    static const char* Name(Kind kind);
};

class VersionFolderCheck {
public:
    static constexpr const char* kModule = "android/clr/eg1.bin";

    VersionFolderCheck(std::vector<uint8_t> publicKey, std::string appVersion);

    FolderState Check(const std::filesystem::path& persistentFolder) const;

    static std::string Sha256Hex(const std::string& bytes);

private:
    FolderState CheckFolder(const std::filesystem::path& persistentFolder) const;

    std::vector<uint8_t> publicKey_;
    std::string appVersion_;
};

}  // namespace Faults
