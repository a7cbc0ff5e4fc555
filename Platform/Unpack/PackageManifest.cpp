#include "Platform/Unpack/PackageManifest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "Platform/Unpack/TOOLUnCompress.h"

namespace Unpack {

namespace {

// Gives -1 for anything outside the alphabet, "=" included, so padding in the middle of a key is
// refused.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Accepts lower case only, so a digest has a single accepted spelling.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}


bool ParseDigest(const std::string& text, PackageManifest::Digest& digest) {
    if (text.size() != digest.size() * 2) return false;
    for (size_t i = 0; i < digest.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        digest[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

// Reads the manifest's form from the parser's events: {"resourceVersion": integer, "files":
// [{"name": string, "size": unsigned, "sha256": hex}, ...]} with exactly those keys. A key given
// twice counts with its last value, so a value of the wrong type only marks its key as wrong
// until a later value of the same key replaces it; an unknown key in a file's object, or a file
// that is no object, marks the whole "files" value as wrong in the same way. Values nobody
// reads are skipped by counting their brackets.
class ManifestReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    // A file of the last "files" value: where its name lies in the buffer of names, its record.
    struct Pending {
        size_t offset;
        size_t length;
        PackageManifest::File file;
    };

    ManifestReader(std::string& names, std::vector<Pending>& files) : names_(names), files_(files) {}

    // Whether the whole text was the form, and the resource version it gives.
    bool TopLevelValid() const { return done_ && versionSeen_ && filesSeen_ && versionValid_; }
    bool FilesValid() const { return TopLevelValid() && filesValid_; }
    int64_t Version() const { return version_; }

    bool null() override { return Scalar(Kind::Other); }
    bool boolean(bool) override { return Scalar(Kind::Other); }
    bool number_integer(number_integer_t value) override {
        integer_ = value;
        return Scalar(Kind::Integer);
    }
    bool number_unsigned(number_unsigned_t value) override {
        unsigned_ = value;
        return Scalar(Kind::Unsigned);
    }
    bool number_float(number_float_t, const string_t&) override { return Scalar(Kind::Other); }
    bool string(string_t& value) override {
        text_ = &value;
        return Scalar(Kind::String);
    }
    bool binary(binary_t&) override { return Scalar(Kind::Other); }
    bool start_object(std::size_t) override { return Open(true); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_array() override { return Close(); }
    bool key(string_t& name) override {
        if (skip_ > 0) return true;
        if (level_ == Level::Top) {
            if (name == "resourceVersion") {
                slot_ = Slot::Version;
                versionSeen_ = true;
            } else if (name == "files") {
                slot_ = Slot::Files;
                filesSeen_ = true;
            } else {
                // No later key can take an unknown key away.
                return false;
            }
        } else if (level_ == Level::File) {
            if (name == "name") {
                slot_ = Slot::Name;
            } else if (name == "size") {
                slot_ = Slot::Size;
            } else if (name == "sha256") {
                slot_ = Slot::Sha256;
            } else {
                // The rest of this file's object and of its array.
                DropFiles(2);
            }
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    enum class Kind { Integer, Unsigned, String, Other };
    enum class Level { Before, Top, Files, File, Done };
    enum class Slot { None, Version, Files, Name, Size, Sha256 };

    bool Scalar(Kind kind) {
        if (skip_ > 0) return true;
        switch (level_) {
            case Level::Before:
                return false;
            case Level::Top:
                if (slot_ == Slot::Version) {
                    versionValid_ = kind == Kind::Integer ||
                                    (kind == Kind::Unsigned && unsigned_ <= static_cast<uint64_t>(INT64_MAX));
                    version_ = kind == Kind::Integer ? integer_ : static_cast<int64_t>(unsigned_);
                } else {
                    filesValid_ = false;
                }
                return true;
            case Level::Files:
                DropFiles(1);
                return true;
            case Level::File:
                if (slot_ == Slot::Name) {
                    nameValid_ = kind == Kind::String;
                    if (nameValid_) {
                        current_.offset = names_.size();
                        current_.length = text_->size();
                        names_ += *text_;
                    }
                } else if (slot_ == Slot::Size) {
                    sizeValid_ = kind == Kind::Unsigned;
                    current_.file.size = unsigned_;
                } else {
                    shaValid_ = kind == Kind::String && ParseDigest(*text_, current_.file.sha256);
                }
                return true;
            case Level::Done:
                return false;
        }
        return false;
    }

    bool Open(bool object) {
        if (skip_ > 0) {
            ++skip_;
            return true;
        }
        switch (level_) {
            case Level::Before:
                if (!object) return false;
                level_ = Level::Top;
                return true;
            case Level::Top:
                if (slot_ == Slot::Files && !object) {
                    // A new "files" value replaces any before it.
                    files_.clear();
                    names_.clear();
                    filesValid_ = true;
                    level_ = Level::Files;
                    return true;
                }
                if (slot_ == Slot::Version) {
                    versionValid_ = false;
                } else {
                    filesValid_ = false;
                }
                skip_ = 1;
                return true;
            case Level::Files:
                if (!object) {
                    DropFiles(2);
                    return true;
                }
                level_ = Level::File;
                nameValid_ = sizeValid_ = shaValid_ = false;
                current_ = Pending{0, 0, {}};
                return true;
            case Level::File:
                if (slot_ == Slot::Name) {
                    nameValid_ = false;
                } else if (slot_ == Slot::Size) {
                    sizeValid_ = false;
                } else {
                    shaValid_ = false;
                }
                skip_ = 1;
                return true;
            case Level::Done:
                return false;
        }
        return false;
    }

    bool Close() {
        if (skip_ > 0) {
            --skip_;
            return true;
        }
        switch (level_) {
            case Level::File:
                if (nameValid_ && sizeValid_ && shaValid_) {
                    files_.push_back(current_);
                    level_ = Level::Files;
                } else {
                    DropFiles(1);
                }
                return true;
            case Level::Files:
                level_ = Level::Top;
                return true;
            case Level::Top:
                level_ = Level::Done;
                done_ = true;
                return true;
            default:
                return false;
        }
    }

    // The "files" value being read is wrong: skips the `open` brackets still open inside it.
    void DropFiles(int open) {
        filesValid_ = false;
        skip_ = open;
        level_ = Level::Top;
    }

    std::string& names_;
    std::vector<Pending>& files_;
    Level level_ = Level::Before;
    Slot slot_ = Slot::None;
    int skip_ = 0;
    bool done_ = false;
    bool versionSeen_ = false;
    bool filesSeen_ = false;
    bool versionValid_ = false;
    bool filesValid_ = false;
    int64_t version_ = 0;
    bool nameValid_ = false;
    bool sizeValid_ = false;
    bool shaValid_ = false;
    Pending current_{0, 0, {}};
    int64_t integer_ = 0;
    uint64_t unsigned_ = 0;
    const std::string* text_ = nullptr;
};

// These deleters let unique_ptr release the OpenSSL objects on each return path of Verify.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

// Bytes are written to key as they are decoded, so its contents count only after FC_OK.
int PackageManifest::DecodePublicKey(const char* text, Key& key) noexcept {
    if (text == nullptr) return FC_ERR_NO_KEY;
    std::string_view view(text);
    while (!view.empty() && IsSpace(view.front())) view.remove_prefix(1);
    while (!view.empty() && IsSpace(view.back())) view.remove_suffix(1);
    // 32 bytes are 43 characters and one "=".
    if (view.size() != 44 || view[43] != '=') return FC_ERR_NO_KEY;
    uint32_t bits = 0;
    int pending = 0;
    size_t out = 0;
    for (size_t i = 0; i < 43; ++i) {
        const int value = Base64Value(view[i]);
        if (value < 0) return FC_ERR_NO_KEY;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        pending += 6;
        // Each character adds 6 bits and at most one byte falls out. 43 characters carry 258 bits:
        // 32 bytes and 2 bits over, so out cannot run past the key.
        if (pending >= 8) {
            pending -= 8;
            key[out++] = static_cast<uint8_t>(bits >> pending);
            // Keeps just the bits not yet written, which is what the final zero test relies on.
            bits &= (1u << pending) - 1;
        }
    }
    // The two bits left over must be zero, so that one key has one text.
    if (out != key.size() || bits != 0) return FC_ERR_NO_KEY;
    return FC_OK;
}

// An OpenSSL failure also answers false, so the caller cannot tell it from a wrong signature.
bool PackageManifest::Verify(const Key& key, std::string_view message, std::string_view signature) noexcept {
    if (signature.size() != kSignatureBytes) return false;
    std::unique_ptr<EVP_PKEY, KeyFree> publicKey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
    if (!publicKey) return false;
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context) return false;
    // The digest argument stays null because Ed25519 hashes internally; it also needs the whole
    // message in one call, hence no update step.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1) return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                            message.size()) == 1;
}

// Stops counting past the cap, so a hostile text costs one pass.
bool PackageManifest::WithinNestingCap(std::string_view text) {
    constexpr int cap = kMaxDepth;
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > cap) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

int PackageManifest::Parse(std::string_view text) noexcept {
    try {
        resourceVersion_ = 0;
        names_.clear();
        files_.clear();
        if (!WithinNestingCap(text)) return FC_ERR_BAD_MANIFEST;
        std::string names;
        std::vector<ManifestReader::Pending> pending;
        ManifestReader reader(names, pending);
        const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
        if (!parsed || !reader.TopLevelValid()) return FC_ERR_BAD_MANIFEST;
        resourceVersion_ = reader.Version();
        if (!reader.FilesValid()) return FC_ERR_BAD_MANIFEST;

        // The names stay where they are from here on, so the records can view them.
        names.shrink_to_fit();
        std::vector<Listed> files;
        files.reserve(pending.size());
        for (const ManifestReader::Pending& file : pending) {
            files.push_back({std::string_view(names.data() + file.offset, file.length), file.file});
        }
        pending = {};
        std::sort(files.begin(), files.end(),
                  [](const Listed& a, const Listed& b) { return a.first < b.first; });
        const auto same = [](const Listed& a, const Listed& b) { return a.first == b.first; };
        if (std::adjacent_find(files.begin(), files.end(), same) != files.end()) return FC_ERR_BAD_MANIFEST;
        // Moving the buffer keeps its bytes where they are, unless they are few enough to live
        // inside the string itself; Rebase covers both.
        const char* base = names.data();
        names_ = std::move(names);
        files_ = std::move(files);
        Rebase(base);
        return FC_OK;
    } catch (...) {
        // Only an allocation can throw here.
        names_.clear();
        files_.clear();
        return FC_ERR_INTERNAL;
    }
}

PackageManifest::FileList::const_iterator PackageManifest::FileList::find(std::string_view name) const {
    const auto found =
        std::lower_bound(files_->begin(), files_->end(), name,
                         [](const Listed& file, std::string_view key) { return file.first < key; });
    return found != files_->end() && found->first == name ? found : files_->end();
}

PackageManifest::PackageManifest(const PackageManifest& other)
    : resourceVersion_(other.resourceVersion_), names_(other.names_), files_(other.files_) {
    Rebase(other.names_.data());
}

PackageManifest::PackageManifest(PackageManifest&& other) noexcept
    : resourceVersion_(other.resourceVersion_) {
    const char* base = other.names_.data();
    names_ = std::move(other.names_);
    files_ = std::move(other.files_);
    Rebase(base);
    other.names_.clear();
    other.files_.clear();
}

PackageManifest& PackageManifest::operator=(const PackageManifest& other) {
    if (this != &other) {
        resourceVersion_ = other.resourceVersion_;
        names_ = other.names_;
        files_ = other.files_;
        Rebase(other.names_.data());
    }
    return *this;
}

PackageManifest& PackageManifest::operator=(PackageManifest&& other) noexcept {
    if (this != &other) {
        resourceVersion_ = other.resourceVersion_;
        const char* base = other.names_.data();
        names_ = std::move(other.names_);
        files_ = std::move(other.files_);
        Rebase(base);
        other.names_.clear();
        other.files_.clear();
    }
    return *this;
}

void PackageManifest::Rebase(const char* base) noexcept {
    for (Listed& file : files_) {
        file.first = std::string_view(names_.data() + (file.first.data() - base), file.first.size());
    }
}

}  // namespace Unpack
