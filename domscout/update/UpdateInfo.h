#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The update information file, as the maker publishes it:
//
//   version=1.8.0.0
//   file=<file name>;<SHA-256 of the file, hex>;<address>
//   ...
//   signature=<base64 Ed25519 signature of every byte before this line>
//
// Nothing in it is believed unless the signature verifies with our key.
struct TUpdateInfo {
    struct File {
        std::string name; // a plain file name, no folder
        std::string sha256;
        std::string address;
    };
    std::string version;
    std::vector<File> files;
};

// The file's content when the signature verifies under the public key
// (base64) and every line is well formed; nothing otherwise.
std::optional<TUpdateInfo> ParseSignedUpdateInfo(std::string_view text, std::string_view publicKeyBase64);

// Compares "a.b.c.d" versions number by number (missing numbers are 0).
int CompareVersions(std::string_view first, std::string_view second);

// Hex SHA-256 of the bytes.
std::string Sha256Hex(std::string_view bytes);

// The key the maker signs update information with (base64).
inline constexpr char kDefaultUpdatePublicKey[] = "IbB8RKIct5xqs/VMH7hBXM3DUM3jRdfvpkcwKtZ5/S0=";
