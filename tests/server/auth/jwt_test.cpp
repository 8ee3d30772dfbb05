// Sign-in tokens: what a valid token carries, and every way a token is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/test_server.h"
#include "tavudb/jwt.h"
#include "tavudb/value.h"

namespace tavudb {
namespace {

using namespace std::chrono_literals;

class TokenTest : public ::testing::Test {
protected:
    std::string issue(const std::string& uid, std::int64_t lifetime = 3600, bool refresh = false) const {
        TokenClaims claims;
        claims.uid = uid;
        claims.provider = "guest";
        claims.refresh = refresh;
        return signer_.issue(claims, lifetime);
    }
    // The token with its payload replaced by `payload`, keeping the old signature.
    static std::string withPayload(const std::string& token, const std::string& payload) {
        const auto first = token.find('.'), second = token.rfind('.');
        return token.substr(0, first + 1) + base64UrlEncode(payload) + token.substr(second);
    }
    static std::string payloadOf(const std::string& token) {
        const auto first = token.find('.'), second = token.rfind('.');
        return base64UrlDecode(token.substr(first + 1, second - first - 1)).value();
    }

    ManualTime clock_;
    TokenSigner signer_{"0123456789abcdef0123456789abcdef", clock_};
};

TEST_F(TokenTest, CarriesItsClaims) {
    auto claims = signer_.verify(issue("device-1"));
    ASSERT_TRUE(claims.ok()) << claims.error().message;
    EXPECT_EQ(claims->uid, "device-1");
    EXPECT_EQ(claims->provider, "guest");
    EXPECT_EQ(claims->issuedAt, clock_.nowMs() / 1000);
    EXPECT_EQ(claims->expiresAt, clock_.nowMs() / 1000 + 3600);
    EXPECT_FALSE(claims->admin);
    EXPECT_FALSE(claims->refresh);
    EXPECT_TRUE(signer_.verify(issue("d", 60, true))->refresh);
}

TEST_F(TokenTest, ExpiresAtItsExpiryTime) {
    const std::string token = issue("device-1", 60);
    clock_.advance(59'999ms);
    EXPECT_TRUE(signer_.verify(token).ok());
    clock_.advance(1ms);
    auto expired = signer_.verify(token);
    ASSERT_FALSE(expired.ok());
    EXPECT_EQ(expired.error().status, 401);
    EXPECT_EQ(expired.error().message, "Auth token is expired");
}

TEST_F(TokenTest, ForgeriesAreRefused) {
    const std::string token = issue("mallory");
    const std::string payload = payloadOf(token);
    std::string otherUser = payload;
    otherUser.replace(otherUser.find("mallory"), 7, "alice__");
    std::string longer = payload;
    longer.replace(longer.find("\"exp\":") + 6, 10, "9999999999");
    std::string admin = payload;
    admin.insert(1, "\"admin\":true,");
    ManualTime otherClock;
    TokenClaims claims;
    claims.uid = "mallory";
    const std::string otherSecret =
        TokenSigner("another secret, just as long...", otherClock).issue(claims, 3600);
    const std::string noneHeader = base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "." +
                                   token.substr(token.find('.') + 1, token.rfind('.') - token.find('.'));
    std::string flipped = token;
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';

    for (const std::string& forged :
         {withPayload(token, otherUser), withPayload(token, longer), withPayload(token, admin), otherSecret,
          noneHeader, flipped, token.substr(0, token.size() - 2), token + ".x",
          token.substr(0, token.rfind('.')), std::string("."), std::string("a.b.c"),
          std::string("not a token"), token + "="}) {
        auto verified = signer_.verify(forged);
        ASSERT_FALSE(verified.ok()) << forged;
        EXPECT_EQ(verified.error().status, 401);
        EXPECT_EQ(verified.error().message, "Could not parse auth token.") << forged;
    }
}

TEST_F(TokenTest, TokensFromTheFutureAreRefused) {
    const std::string token = issue("d");
    clock_.advance(-5min);
    EXPECT_FALSE(signer_.verify(token).ok());
}

TEST(Base64Url, RoundTripsEveryLengthAndRejectsOtherAlphabets) {
    std::string bytes;
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(base64UrlDecode(base64UrlEncode(bytes)), bytes);
        bytes += static_cast<char>(0xF0 + n);
    }
    EXPECT_EQ(base64UrlEncode("\xfb\xff"), "-_8");
    for (const char* bad : {"ab+c", "ab/c", "a", "ab=c", "ab c", "AB"})  // "AB": leftover bits set
        EXPECT_FALSE(base64UrlDecode(bad).has_value()) << bad;
}

TEST(Hmac, MatchesThePublishedTestVector) {
    // RFC 4231, test case 2.
    EXPECT_EQ(toHex(hmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Secret, IsCreatedOncePrivateAndThenReused) {
    test::TempDir dir;
    const std::string path = (std::filesystem::path(dir.path()) / "sub" / "auth-secret").string();
    auto first = loadOrCreateSecret(path);
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_GE(first->size(), 32u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(loadOrCreateSecret(path).value(), *first);

    std::ofstream(path, std::ios::trunc) << "tiny!";
    auto refused = loadOrCreateSecret(path);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message.find("tiny!"), std::string::npos)
        << "a secret never shows in a message";
}

}  // namespace
}  // namespace tavudb
