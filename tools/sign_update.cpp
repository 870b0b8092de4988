// Signs update information files for domscout.
//
//   sign_update keygen <secret key file>   writes a new key pair; prints the
//                                           public key (base64) for the program
//   sign_update sign <secret key file> <information file>
//                                           appends the "signature=" line
#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string Base64(const unsigned char *data, size_t size)
{
    std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string ReadAll(const char *path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream data;
    data << file.rdbuf();
    return data.str();
}

} // namespace

int main(int argc, char **argv)
{
    if (sodium_init() < 0)
        return 1;
    if (argc == 3 && std::strcmp(argv[1], "keygen") == 0) {
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(publicKey, secretKey);
        std::ofstream(argv[2], std::ios::binary).write(reinterpret_cast<char *>(secretKey), sizeof secretKey);
        std::cout << Base64(publicKey, sizeof publicKey) << "\n";
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "sign") == 0) {
        const std::string secretKey = ReadAll(argv[2]);
        std::string info = ReadAll(argv[3]);
        if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
            return 2;
        if (!info.empty() && info.back() != '\n')
            info += "\n";
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(info.data()), info.size(),
                             reinterpret_cast<const unsigned char *>(secretKey.data()));
        std::ofstream(argv[3], std::ios::binary) << info << "signature=" << Base64(signature, sizeof signature) << "\n";
        return 0;
    }
    std::cerr << "usage: sign_update keygen <secret> | sign_update sign <secret> <information file>\n";
    return 2;
}
