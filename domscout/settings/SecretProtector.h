#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Protects short secrets (the proxy password) for storage in the settings
// file, so that only the same user on the same machine can read them back.
//
// Stored form: "sbx1:" followed by standard base64 of a 24-byte random nonce
// and the libsodium secretbox (XSalsa20-Poly1305) of the secret. The box key
// is BLAKE2b-256 of this machine's id, keyed with a 32-byte random user key
// kept in "<key folder>/secret.key" (mode 0600, folder 0700).
class TSecretProtector {
public:
    TSecretProtector(QString keyFolder, std::string machineId);

    // The current user's config folder ($XDG_CONFIG_HOME/domscout, else
    // ~/.config/domscout) and /etc/machine-id.
    static TSecretProtector ForCurrentUser();

    // Creates the user key when there is none. Throws std::runtime_error
    // naming the key file when it cannot be created.
    std::string Protect(std::string_view secret) const;

    // True for a value in the stored form above (whether or not it opens).
    static bool LooksProtected(std::string_view stored);

    // The secret, or nothing when `stored` is not a value this user and
    // machine protected.
    std::optional<std::string> Unprotect(std::string_view stored) const;

private:
    QString KeyFilePath() const;
    bool DeriveKey(unsigned char *key, bool createUserKey) const;

    QString keyFolder_;
    std::string machineId_;
};
