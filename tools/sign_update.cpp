// Signs update information files for domscout.
//
//   sign_update keygen [--force] <secret key file>
//       writes a new key pair (the secret key readable by its owner only, an
//       existing file kept unless --force) and prints the public key (base64)
//       for the program
//   sign_update sign <secret key file> <information file>
//       appends the "signature=" line
//
// Every failure prints a message and exits with a non-zero code.
#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kUsage = 2;
constexpr int kFailed = 1;

std::string Base64(const unsigned char *data, size_t size)
{
    std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

int Fail(const std::string &message)
{
    std::cerr << "sign_update: " << message << "\n";
    return kFailed;
}

bool ReadAll(const char *path, std::string &data)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    data = bytes.str();
    return !file.bad();
}

// Writes bytes to a new file beside `path` with `mode`, then renames it over
// `path` (or, without `replace`, links it there only if nothing is there).
bool WriteFile(const std::string &path, const std::string &bytes, mode_t mode, bool replace, std::string &error)
{
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = replace ? ::rename(temp.c_str(), path.c_str()) == 0 : ::link(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        error = std::strerror(errno);
    ::unlink(temp.c_str());
    return ok;
}

int KeyGen(const std::string &secretPath, bool force)
{
    if (!force && ::access(secretPath.c_str(), F_OK) == 0)
        return Fail(secretPath + " exists; use --force to replace it");
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    std::string error;
    const bool written
        = WriteFile(secretPath, std::string(reinterpret_cast<char *>(secretKey), sizeof secretKey), 0600, force, error);
    sodium_memzero(secretKey, sizeof secretKey);
    if (!written)
        return Fail("cannot write " + secretPath + ": " + error);
    std::cout << Base64(publicKey, sizeof publicKey) << "\n";
    return std::cout.good() ? 0 : Fail("cannot print the public key");
}

int Sign(const char *secretPath, const char *infoPath)
{
    std::string secretKey;
    std::string info;
    if (!ReadAll(secretPath, secretKey))
        return Fail(std::string("cannot read ") + secretPath);
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return Fail(std::string(secretPath) + " is not a secret key");
    if (!ReadAll(infoPath, info))
        return Fail(std::string("cannot read ") + infoPath);
    if (!info.empty() && info.back() != '\n')
        info += "\n";
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char *>(info.data()), info.size(),
        reinterpret_cast<const unsigned char *>(secretKey.data()));
    sodium_memzero(secretKey.data(), secretKey.size());
    struct stat existing { };
    const mode_t mode = ::stat(infoPath, &existing) == 0 ? existing.st_mode & 07777 : 0644;
    std::string error;
    if (!WriteFile(infoPath, info + "signature=" + Base64(signature, sizeof signature) + "\n", mode, true, error))
        return Fail(std::string("cannot write ") + infoPath + ": " + error);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (sodium_init() < 0)
        return Fail("libsodium cannot start");
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "keygen" && argc == 3)
        return KeyGen(argv[2], false);
    if (command == "keygen" && argc == 4 && std::strcmp(argv[2], "--force") == 0)
        return KeyGen(argv[3], true);
    if (command == "sign" && argc == 4)
        return Sign(argv[2], argv[3]);
    std::cerr << "usage: sign_update keygen [--force] <secret key file>\n"
                 "       sign_update sign <secret key file> <information file>\n";
    return kUsage;
}
