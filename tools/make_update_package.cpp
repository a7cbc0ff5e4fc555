// The packaging tool for update packages.
//
//   make_update_package keygen PRIVATE_KEY_FILE PUBLIC_KEY_FILE
//       makes a new Ed25519 key pair: the private key as PEM (mode 0600), the public key as the
//       Base64 text of its 32 raw bytes (the launcher's setting), which is also printed.
//   make_update_package pack PRIVATE_KEY_FILE RESOURCE_VERSION OUTPUT SOURCE...
//       writes the signed package OUTPUT; each SOURCE is a folder (every file below it, named
//       by its relative path) or NAME=FILE (one file under the entry name NAME).
//
// Exit status 0 on success, 1 on a failure (the reason on standard error), 2 on bad usage.

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/Ed25519Signer.h"
#include "tools/UpdatePackageWriter.h"

namespace {

constexpr const char* kUsage =
    "usage: make_update_package keygen PRIVATE_KEY_FILE PUBLIC_KEY_FILE\n"
    "       make_update_package pack PRIVATE_KEY_FILE RESOURCE_VERSION OUTPUT SOURCE...\n"
    "       (SOURCE: a folder, or NAME=FILE)\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int KeyGen(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage();
    const Tools::Ed25519Signer key = Tools::Ed25519Signer::Generate();
    key.SavePrivateKey(args[0]);
    const std::string publicKey = key.PublicKeyBase64();
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    out << publicKey << '\n';
    out.close();
    if (!out) throw std::runtime_error("cannot write the public key file " + args[1]);
    std::printf("%s\n", publicKey.c_str());
    return 0;
}

int Pack(const std::vector<std::string>& args) {
    if (args.size() < 4) return Usage();
    int64_t version = 0;
    const std::string& text = args[1];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
    if (error != std::errc() || end != text.data() + text.size() || version < 0) {
        std::fprintf(stderr, "make_update_package: not a resource version: %s\n", text.c_str());
        return 2;
    }
    const Tools::Ed25519Signer key = Tools::Ed25519Signer::LoadPrivateKey(args[0]);
    Tools::UpdatePackageWriter writer(version);
    for (size_t i = 3; i < args.size(); ++i) {
        const std::string& source = args[i];
        const size_t equals = source.find('=');
        if (equals != std::string::npos) {
            writer.AddFile(source.substr(0, equals), source.substr(equals + 1));
        } else {
            writer.AddFolder(source);
        }
    }
    writer.Write(args[2], key);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string_view command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        if (command == "keygen") return KeyGen(args);
        if (command == "pack") return Pack(args);
        return Usage();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_update_package: %s\n", error.what());
        return 1;
    }
}
