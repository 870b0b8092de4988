/*
 * Encrypts short secrets into a line of text with libsodium and opens them again. Protect and
 * Unprotect both get their key from DeriveKey, which mixes the machine id with a random user key
 * read from disk; only Protect may create that key. The constructor starts libsodium before any
 * other method can use it.
 */
#include "settings/SecretProtector.h"

#include "settings/AtomicFile.h"
#include "settings/DataFolder.h"
#include "util/TextTools.h"

#include <QDir>
#include <QFile>

#include <sodium.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::string_view kPrefix = "sbx1:";
constexpr size_t kUserKeySize = 32;

std::string ReadMachineId()
{
    // The second path is tried when the first cannot be read or is blank. Trimming keeps the
    // closing newline out of the key; when neither file gives an id, the result is empty.
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::string bytes;
        if (ReadWholeFile(QString::fromLatin1(path), bytes) && !IsBlank(bytes))
            return std::string(TrimBlanks(bytes));
    }
    return {};
}

} // namespace

TSecretProtector::TSecretProtector(QString keyFolder, std::string machineId)
    : keyFolder_(std::move(keyFolder)), machineId_(std::move(machineId))
{
    // A repeated start returns 1, which is not an error, so any number of these objects may be
    // made.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

TSecretProtector TSecretProtector::ForCurrentUser()
{
    return TSecretProtector(UserConfigFolder(), ReadMachineId());
}

QString TSecretProtector::KeyFilePath() const
{
    return keyFolder_ + QStringLiteral("/secret.key");
}

bool TSecretProtector::DeriveKey(unsigned char *key, bool createUserKey) const
{
    std::string userKey;
    // A file that is not exactly 32 bytes long counts as no key. Unprotect passes false and stops
    // here, so opening a value never writes to disk.
    if (!ReadWholeFile(KeyFilePath(), userKey) || userKey.size() != kUserKeySize) {
        if (!createUserKey)
            return false;
        QDir().mkpath(keyFolder_);
        QFile::setPermissions(keyFolder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        userKey.resize(kUserKeySize);
        randombytes_buf(userKey.data(), userKey.size());
        WriteFileAtomically(KeyFilePath(), userKey, 0600);
    }
    // The output buffer must hold crypto_secretbox_KEYBYTES bytes. The id is the message and the
    // user key is the hash key; changing either, or swapping them, makes every stored value
    // impossible to open.
    crypto_generichash(key, crypto_secretbox_KEYBYTES, reinterpret_cast<const unsigned char *>(machineId_.data()),
        machineId_.size(), reinterpret_cast<const unsigned char *>(userKey.data()), userKey.size());
    sodium_memzero(userKey.data(), userKey.size());
    return true;
}

std::string TSecretProtector::Protect(std::string_view secret) const
{
    unsigned char key[crypto_secretbox_KEYBYTES];
    // The result needs no check: with true, DeriveKey either returns true or throws.
    DeriveKey(key, true);

    // Laid out as nonce, then authentication tag and ciphertext. An 8-byte secret takes 24 + 16 +
    // 8 = 48 bytes, which is 64 characters of base64 after the prefix.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size());
    unsigned char *nonce = box.data();
    // A nonce must not be used twice with one key. Drawing a new one also means that the same
    // secret gives different text each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
        reinterpret_cast<const unsigned char *>(secret.data()), secret.size(), nonce, key);
    sodium_memzero(key, sizeof key);

    std::string encoded(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
    // The length libsodium reports includes the closing NUL, which must not reach the settings
    // file.
    encoded.resize(std::char_traits<char>::length(encoded.c_str()));
    return std::string(kPrefix) + encoded;
}

bool TSecretProtector::LooksProtected(std::string_view stored)
{
    return stored.starts_with(kPrefix);
}

std::optional<std::string> TSecretProtector::Unprotect(std::string_view stored) const
{
    if (!stored.starts_with(kPrefix))
        return std::nullopt;
    stored.remove_prefix(kPrefix.size());

    std::vector<unsigned char> box(stored.size());
    size_t boxSize = 0;
    // Decoded bytes never outnumber the base64 characters, so the buffer is large enough. With no
    // end pointer given, any stray character fails the call. The size check keeps the subtraction
    // below from wrapping; exactly 40 bytes is an empty secret.
    if (sodium_base642bin(box.data(), box.size(), stored.data(), stored.size(), nullptr, &boxSize, nullptr,
            sodium_base64_VARIANT_ORIGINAL)
            != 0
        || boxSize < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return std::nullopt;

    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!DeriveKey(key, false))
        return std::nullopt;
    std::string secret(boxSize - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // The tag is verified before anything is decrypted, so another key or a changed byte gives an
    // error and not garbage.
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(secret.data()),
        box.data() + crypto_secretbox_NONCEBYTES, boxSize - crypto_secretbox_NONCEBYTES, box.data(), key);
    sodium_memzero(key, sizeof key);
    if (rc != 0)
        return std::nullopt;
    return secret;
}
