/*
 * Checks how the signed update information is parsed and how version numbers are ordered. Each
 * listing is signed with a throwaway key pair, then parsed with the matching key or a wrong one.
 */
#include "update/UpdateInfo.h"
#include "UpdateSigning.h"

#include <gtest/gtest.h>

TEST(UpdateInfo, OnlyASignedWellFormedFileIsBelieved)
{
    const UpdateSigner signer;
    // A file entry has three parts parted by semicolons: name, SHA-256 of the contents, and
    // address.
    const std::string body = "version=1.8.0.0\nfile=domscout.zip;" + Sha256Hex("new") + ";http://127.0.0.1/f\n";
    const auto info = ParseSignedUpdateInfo(signer.Sign(body), signer.publicKey);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->version, "1.8.0.0");
    ASSERT_EQ(info->files.size(), 1u);
    EXPECT_EQ(info->files[0].name, "domscout.zip");
    EXPECT_EQ(info->files[0].address, "http://127.0.0.1/f");

    std::string tampered = signer.Sign(body);
    // Changed after signing, so the text is still well formed but the signature no longer fits it.
    tampered.replace(tampered.find("1.8"), 3, "9.9");
    EXPECT_FALSE(ParseSignedUpdateInfo(tampered, signer.publicKey).has_value());
    EXPECT_FALSE(ParseSignedUpdateInfo(body, signer.publicKey).has_value());                      // unsigned
    EXPECT_FALSE(ParseSignedUpdateInfo(signer.Sign(body), UpdateSigner().publicKey).has_value()); // other key
    EXPECT_FALSE(ParseSignedUpdateInfo(signer.Sign(body), kDefaultUpdatePublicKey).has_value());
    // These listings carry a good signature, so the refusal can come from the file name alone.
    for (const char *name : {"../evil", "/etc/passwd", "..", "a\\b"}) {
        const std::string bad = "version=2\nfile=" + std::string(name) + ";" + Sha256Hex("x") + ";http://h/x\n";
        EXPECT_FALSE(ParseSignedUpdateInfo(signer.Sign(bad), signer.publicKey).has_value()) << name;
    }
}

TEST(UpdateInfo, VersionsCompareNumberByNumber)
{
    EXPECT_EQ(CompareVersions("1.7.0.0", "1.7.0.0"), 0);
    // Numbers left out count as 0. Below, 10 beats 9 as a number, though as text "1.10" would sort
    // before "1.9".
    EXPECT_EQ(CompareVersions("1.7", "1.7.0.0"), 0);
    EXPECT_EQ(CompareVersions("1.10.0.0", "1.9.9.9"), 1);
    EXPECT_EQ(CompareVersions("1.7.0.0", "1.7.0.1"), -1);
}
