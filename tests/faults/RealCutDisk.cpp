#include "tests/faults/RealCutDisk.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>

namespace Faults {

namespace fs = std::filesystem;

namespace {

// The file systems' own tools, quiet; true when the command succeeded.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

constexpr const char* kImageSize = "96M";

}  // namespace

std::unique_ptr<RealCutDisk> RealCutDisk::Open(const fs::path& work, std::string* why) {
    if (::geteuid() != 0) {
        *why = "not root";
        return nullptr;
    }
    if (!Run("command -v losetup mkfs.ext4") || !Run("losetup -f")) {
        *why = "no free loop device or no mkfs.ext4";
        return nullptr;
    }
    std::unique_ptr<RealCutDisk> disk(new RealCutDisk());
    disk->holder_ = work / "real-cuts";
    fs::create_directories(disk->holder_);
    // Reflink copies are atomic: an XFS file system in an image of its own holds the ext4 images.
    disk->holderImage_ = work / "real-cuts.xfs";
    if (Run("command -v mkfs.xfs") && Run("truncate -s 4G " + Quoted(disk->holderImage_)) &&
        Run("mkfs.xfs -q -m reflink=1 " + Quoted(disk->holderImage_)) &&
        Run("mount -o loop " + Quoted(disk->holderImage_) + " " + Quoted(disk->holder_))) {
        disk->holderMounted_ = true;
        disk->reflink_ = true;
    } else {
        fs::remove(disk->holderImage_);
    }
    // One image made and mounted proves the rest.
    std::string problem;
    {
        std::unique_ptr<Image> probe = disk->MakeImage("probe");
        const fs::path at = work / "real-cut-probe";
        fs::create_directories(at);
        if (!probe->Mount(at, &problem)) {
            *why = "cannot mount an ext4 image on a loop device: " + problem;
            return nullptr;
        }
    }
    fs::remove_all(work / "real-cut-probe");
    return disk;
}

RealCutDisk::~RealCutDisk() {
    if (holderMounted_) ::umount2(holder_.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove(holderImage_, ec);
}

std::unique_ptr<RealCutDisk::Image> RealCutDisk::MakeImage(const std::string& name) const {
    return std::make_unique<Image>(holder_ / (name + ".img"), reflink_);
}

RealCutDisk::Image::~Image() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove(file_, ec);
    fs::remove(fs::path(file_).concat(".cut"), ec);
}

bool RealCutDisk::Image::Mount(const fs::path& at, std::string* problem) {
    at_ = at;
    if (!Run("truncate -s " + std::string(kImageSize) + " " + Quoted(file_)) ||
        !Run("mkfs.ext4 -q -F " + Quoted(file_))) {
        *problem = "cannot make the ext4 image";
        return false;
    }
    if (!Run("mount -o loop " + Quoted(file_) + " " + Quoted(at))) {
        *problem = "cannot mount the ext4 image";
        return false;
    }
    mounted_ = true;
    return true;
}

void RealCutDisk::Image::Flush() const { Run("sync -f " + Quoted(at_)); }

bool RealCutDisk::Image::Cut(std::string* problem) {
    const fs::path copy = fs::path(file_).concat(".cut");
    const std::string how = reflink_ ? "--reflink=always" : "--sparse=always";
    if (!Run("cp " + how + " " + Quoted(file_) + " " + Quoted(copy))) {
        *problem = "cannot copy the image at the cut";
        return false;
    }
    cut_ = true;
    return true;
}

bool RealCutDisk::Image::MountCut(std::string* problem) {
    if (mounted_ && ::umount2(at_.c_str(), 0) != 0 && ::umount2(at_.c_str(), MNT_DETACH) != 0) {
        *problem = "cannot unmount the live image";
        return false;
    }
    mounted_ = false;
    const fs::path image = cut_ ? fs::path(file_).concat(".cut") : file_;
    if (!Run("mount -o loop " + Quoted(image) + " " + Quoted(at_))) {
        *problem = "cannot mount the image taken at the cut";
        return false;
    }
    mounted_ = true;
    return true;
}

}  // namespace Faults
