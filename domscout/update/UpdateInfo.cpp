/*
 * Turns the signed update text into a list of files, and supplies the version comparison and the
 * hash used with it. ParseSignedUpdateInfo splits off the signature, verifies the bytes before it
 * and only then reads lines, from those verified bytes alone. It is all or nothing: one malformed
 * line discards the whole result.
 */
#include "update/UpdateInfo.h"

#include "util/TextTools.h"

#include <sodium.h>

namespace {

// Decoded bytes are fewer than the characters, so a buffer of the text's size is enough and is cut
// afterwards. No characters are skipped, and with no end pointer given trailing junk makes the
// decoding fail.
std::optional<std::string> FromBase64(std::string_view text)
{
    std::string bytes(text.size(), '\0');
    size_t size = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(bytes.data()), bytes.size(), text.data(), text.size(),
            nullptr, &size, nullptr, sodium_base64_VARIANT_ORIGINAL)
        != 0)
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

// Names are later joined to a folder path, so separators and the two dot names, which would lead
// out of that folder, are refused.
bool IsPlainFileName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Takes lower case alone; the parser lowers the field first, and the later comparison with
// Sha256Hex is an exact string match.
bool IsSha256Hex(const std::string &text)
{
    if (text.size() != 64)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

std::optional<TUpdateInfo> ParseSignedUpdateInfo(std::string_view text, std::string_view publicKeyBase64)
{
    if (sodium_init() < 0)
        return std::nullopt;
    // The last signature line counts, and everything after its equals sign is taken as the
    // signature.
    const size_t at = text.starts_with("signature=") ? 0 : text.rfind("\nsignature=");
    if (at == std::string_view::npos)
        return std::nullopt;
    // The line break before the signature belongs to the signed bytes. For a text starting
    // "version=1" and a line break, that break is at 9 and the signed part is 10 bytes long.
    const size_t signedSize = at == 0 ? 0 : at + 1;
    const std::string_view signedPart = text.substr(0, signedSize);
    const auto signature = FromBase64(TrimBlanks(text.substr(signedSize + std::string_view("signature=").size())));
    const auto publicKey = FromBase64(publicKeyBase64);
    // Sizes are compared first because the verification reads a fixed number of bytes from both
    // buffers, whatever their length.
    if (!signature || !publicKey || signature->size() != crypto_sign_BYTES
        || publicKey->size() != crypto_sign_PUBLICKEYBYTES
        || crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature->data()),
               reinterpret_cast<const unsigned char *>(signedPart.data()), signedPart.size(),
               reinterpret_cast<const unsigned char *>(publicKey->data()))
            != 0)
        return std::nullopt;

    TUpdateInfo info;
    for (const std::string &raw : SplitTextLines(signedPart)) {
        const std::string_view line = TrimBlanks(raw);
        if (line.empty())
            continue;
        if (line.starts_with("version=")) {
            info.version = std::string(line.substr(8));
        } else if (line.starts_with("file=")) {
            const std::string_view fields = line.substr(5);
            const size_t first = fields.find(';');
            // If the first semicolon is missing, the search starts at npos and finds nothing, so
            // one test covers both. In "a.bin;HASH;ADDR" they are at 5 and 10; further semicolons
            // stay in the address.
            const size_t second = fields.find(';', first == std::string_view::npos ? first : first + 1);
            if (second == std::string_view::npos)
                return std::nullopt;
            TUpdateInfo::File file{std::string(fields.substr(0, first)),
                AsciiLower(fields.substr(first + 1, second - first - 1)), std::string(fields.substr(second + 1))};
            if (!IsPlainFileName(file.name) || !IsSha256Hex(file.sha256) || file.address.empty())
                return std::nullopt;
            info.files.push_back(std::move(file));
        } else {
            // An unknown key rejects the text, so a new kind of line would make this parser refuse
            // the whole file.
            return std::nullopt;
        }
    }
    if (info.version.empty())
        return std::nullopt;
    return info;
}

int CompareVersions(std::string_view first, std::string_view second)
{
    const auto numbers = [](std::string_view text) {
        std::vector<long long> parts;
        size_t start = 0;
        while (start <= text.size()) {
            const size_t dot = text.find('.', start);
            const std::string_view part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
            parts.push_back(ParseDecimalInt(part).value_or(0));
            if (dot == std::string_view::npos)
                break;
            start = dot + 1;
        }
        return parts;
    };
    std::vector<long long> a = numbers(first);
    std::vector<long long> b = numbers(second);
    const size_t count = std::max(a.size(), b.size());
    a.resize(count, 0);
    b.resize(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

std::string Sha256Hex(std::string_view bytes)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    // Two digits a byte plus the closing zero that sodium_bin2hex writes, 65 characters in total.
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}
