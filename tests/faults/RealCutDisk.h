#pragma once

// Real power cuts, where the machine allows them (root, loop devices, mkfs.ext4): each trial's
// persistent-data folder is an ext4 file system in an image file on a loop device; at the cut
// the host is stopped (SIGSTOP from the preloaded library at a counted call), its image is
// copied as it stands on the "device" (with `cp --reflink=always` when the images live on an
// XFS file system made with reflink, else a plain copy of the stopped host's image, taken with
// no sync), the host is killed, and the copy is mounted in the folder's place: the mount
// replays ext4's journal as the first start after a power cut would.
//
//   std::string why;
//   auto disk = Faults::RealCutDisk::Open(workFolder, &why);   // nullptr: why says why not
//   Faults::RealCutDisk::Image image = disk->MakeImage("trial-7");
//   image.Mount(dataFolder); ... image.Cut(); image.MountCut(dataFolder);

#include <filesystem>
#include <memory>
#include <string>

namespace Faults {

class RealCutDisk {
public:
    class Image {
    public:
        Image(std::filesystem::path file, bool reflink) : file_(std::move(file)), reflink_(reflink) {}
        ~Image();
        Image(const Image&) = delete;
        Image& operator=(const Image&) = delete;

        // Makes the ext4 file system and mounts it at `at`; false with `problem` filled.
        bool Mount(const std::filesystem::path& at, std::string* problem);
        // Flushes the mounted file system (what was placed before the road is on the device).
        void Flush() const;
        // Copies the image as it stands now (the host must be stopped).
        bool Cut(std::string* problem);
        // Unmounts the live file system and mounts the copy (or, with no cut taken, the live
        // image again) at the same folder.
        bool MountCut(std::string* problem);
        bool cut() const { return cut_; }

    private:
        std::filesystem::path file_;
        std::filesystem::path at_;
        bool reflink_ = false;
        bool mounted_ = false;
        bool cut_ = false;
    };

    // Null when the machine allows no real cut, with the reason in `why`.
    static std::unique_ptr<RealCutDisk> Open(const std::filesystem::path& work, std::string* why);
    ~RealCutDisk();
    RealCutDisk(const RealCutDisk&) = delete;
    RealCutDisk& operator=(const RealCutDisk&) = delete;

    std::unique_ptr<Image> MakeImage(const std::string& name) const;
    bool reflink() const { return reflink_; }

private:
    RealCutDisk() = default;

    std::filesystem::path holder_;
    std::filesystem::path holderImage_;
    bool holderMounted_ = false;
    bool reflink_ = false;
};

}  // namespace Faults
