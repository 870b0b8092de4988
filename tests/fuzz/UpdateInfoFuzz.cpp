// Fuzz target: any bytes as update information, once as they came (the
// signature must refuse them) and once signed with a key of the target's
// own, so that the lines behind the signature are read too.
#include "update/UpdateInfo.h"

#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct TKeys {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    std::string publicKeyBase64;

    TKeys()
    {
        if (sodium_init() < 0)
            std::abort();
        const unsigned char seed[crypto_sign_SEEDBYTES] = {7};
        crypto_sign_seed_keypair(publicKey, secretKey, seed);
        char text[sodium_base64_ENCODED_LEN(crypto_sign_PUBLICKEYBYTES, sodium_base64_VARIANT_ORIGINAL)];
        sodium_bin2base64(text, sizeof text, publicKey, sizeof publicKey, sodium_base64_VARIANT_ORIGINAL);
        publicKeyBase64 = text;
    }

    std::string Signed(std::string_view body) const
    {
        std::string text(body);
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(
            signature, nullptr, reinterpret_cast<const unsigned char *>(text.data()), text.size(), secretKey);
        char base64[sodium_base64_ENCODED_LEN(crypto_sign_BYTES, sodium_base64_VARIANT_ORIGINAL)];
        sodium_bin2base64(base64, sizeof base64, signature, sizeof signature, sodium_base64_VARIANT_ORIGINAL);
        return text + "signature=" + base64 + "\n";
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TKeys keys;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // Nothing unsigned by the maker's key gets through.
    if (ParseSignedUpdateInfo(bytes, kDefaultUpdatePublicKey))
        std::abort();
    ParseSignedUpdateInfo(bytes, keys.publicKeyBase64);
    if (const auto info = ParseSignedUpdateInfo(keys.Signed(bytes), keys.publicKeyBase64)) {
        CompareVersions(info->version, "1.7.0.0");
        for (const TUpdateInfo::File &file : info->files) {
            if (file.name.empty() || file.name.find('/') != std::string::npos || file.sha256.size() != 64)
                std::abort();
        }
    }
    return 0;
}
