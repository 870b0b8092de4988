/*
 * Makes a key pair when constructed and appends a signature line to the texts it is given. Such a
 * text verifies only against the publicKey of the same object.
 */
#pragma once

// Signs update information files the way the maker does, with a key pair
// made for the test.

#include <sodium.h>

#include <cstring>
#include <string>

struct UpdateSigner {
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    std::string publicKey; // base64

    UpdateSigner()
    {
        if (sodium_init() < 0)
            return;
        unsigned char key[crypto_sign_PUBLICKEYBYTES];
        crypto_sign_keypair(key, secretKey);
        publicKey = Base64(key, sizeof key);
    }

    // The signature covers body byte for byte, so body must already end in a line feed.
    std::string Sign(const std::string &body) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(
            signature, nullptr, reinterpret_cast<const unsigned char *>(body.data()), body.size(), secretKey);
        return body + "signature=" + Base64(signature, sizeof signature) + "\n";
    }

    static std::string Base64(const unsigned char *data, size_t size)
    {
        std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
        // The encoded length counts the terminating zero: 32 key bytes give 45, and 44 characters
        // stay.
        out.resize(std::strlen(out.c_str()));
        return out;
    }
};
