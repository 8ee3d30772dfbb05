// Sign-in tokens: what a valid token carries, and every way a token is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/test_server.h"
#include "tavudb/jwt.h"

namespace tavudb {
namespace {

using namespace std::chrono_literals;

// signer_ reads the time from clock_, so moving the clock ages tokens already issued. clock_ must
// stay declared first, because signer_ is constructed with it.
class TokenTest : public ::testing::Test {
protected:
    std::string issue(const std::string& uid, std::int64_t lifetime = 3600, bool refresh = false) const {
        TokenClaims claims;
        claims.uid = uid;
        claims.provider = "guest";
        claims.refresh = refresh;
        return signer_.issue(claims, lifetime);
    }
    // `forged` claims under `token`'s signature: the header and payload of a
    // real token (for another user, with other rights) with the signature of this one.
    static std::string withClaimsOf(const std::string& token, const std::string& forged) {
        // Both cuts are at the last dot, and the dot comes from token alone: "H.P.S" as token and
        // "H.Q.R" as forged give "H.Q.S".
        return forged.substr(0, forged.rfind('.')) + token.substr(token.rfind('.'));
    }

    ManualTime clock_;
    TokenSigner signer_{"0123456789abcdef0123456789abcdef", clock_};
};

TEST_F(TokenTest, CarriesItsClaims) {
    auto claims = signer_.verify(issue("device-1"));
    ASSERT_TRUE(claims.ok()) << claims.error().message;
    EXPECT_EQ(claims->uid, "device-1");
    EXPECT_EQ(claims->provider, "guest");
    // Claims count in seconds while the clock counts in milliseconds, hence the division.
    EXPECT_EQ(claims->issuedAt, clock_.nowMs() / 1000);
    EXPECT_EQ(claims->expiresAt, clock_.nowMs() / 1000 + 3600);
    EXPECT_FALSE(claims->admin);
    EXPECT_FALSE(claims->refresh);
    EXPECT_TRUE(signer_.verify(issue("d", 60, true))->refresh);
}

TEST_F(TokenTest, ExpiresAtItsExpiryTime) {
    const std::string token = issue("device-1", 60);
    // The expiry moment itself is already too late: 59,999 ms into a 60-second token passes,
    // 60,000 ms does not.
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
    // As long as "mallory", so the swapped payload differs in content and not in length.
    const std::string otherUser = issue("alice__");
    const std::string longer = issue("mallory", 9'999'999);
    TokenClaims adminClaims;
    adminClaims.uid = "mallory";
    adminClaims.admin = true;
    const std::string admin = signer_.issue(adminClaims, 3600);
    ManualTime otherClock;
    TokenClaims claims;
    claims.uid = "mallory";
    const std::string otherSecret =
        TokenSigner("another secret, just as long...", otherClock).issue(claims, 3600);
    // {"alg":"none","typ":"JWT"}, then this token's payload and no signature.
    const std::string noneHeader = "eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0." +
                                   token.substr(token.find('.') + 1, token.rfind('.') - token.find('.'));
    // The signature's 43 characters carry 258 bits for 256 bits of data, so the last one has two
    // spare bits. Turning 'A' into 'B' changes only a spare bit, and verify() must refuse that as
    // well.
    std::string flipped = token;
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';

    // Covers swapped claims, a foreign secret, a missing algorithm, and signatures that are
    // altered, cut, padded or absent. The message is the same for each, so a caller can't learn
    // from it which check failed.
    for (const std::string& forged :
          {withClaimsOf(token, otherUser), withClaimsOf(token, longer), withClaimsOf(token, admin), otherSecret,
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
    // The clock now stands 300 seconds before the token's issue time. Its expiry lies further
    // ahead still, so only the check on the issue time can refuse it.
    clock_.advance(-5min);
    EXPECT_FALSE(signer_.verify(token).ok());
}

// Known answers: tokens made outside this code (Python's hmac and base64
// modules) for the fixture's secret, and what verify() says of them and of
// every way they can be bent.
constexpr const char* kSecret = "0123456789abcdef0123456789abcdef";
// A whole number of seconds, so the claims hold exactly 1700000000, and an hour's lifetime ends at
// 1700003600.
constexpr std::int64_t kIssuedMs = 1'700'000'000'000;
// device-1, guest, issued at kIssuedMs for an hour: {"exp":1700003600,"iat":1700000000,
// "provider":"guest","uid":"device-1","use":"id"}
constexpr const char* kGuestToken =
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."
    "eyJleHAiOjE3MDAwMDM2MDAsImlhdCI6MTcwMDAwMDAwMCwicHJvdmlkZXIiOiJndWVzdCIsInVpZCI6ImRldmljZS0xIiwidXNlIjoiaWQifQ."
    "z4TJ6j2UfbNVblFh6SONUZ1uZsRPZCS733dE3P2STaw";
// operator, admin, a refresh token for a minute.
constexpr const char* kAdminToken =
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."
    "eyJhZG1pbiI6dHJ1ZSwiZXhwIjoxNzAwMDAwMDYwLCJpYXQiOjE3MDAwMDAwMDAsInByb3ZpZGVyIjoiYWRtaW4iLCJ1aWQiOiJvcGVyYXRvciIsInVzZSI6InJlZnJlc2gifQ."
    "dtd3O0N2TFoUW9ZQPAeZMjhIUJYr3rDrnDBpeKT1BY0";
// As kGuestToken for device-0; its signature holds a '-'.
constexpr const char* kDevice0Token =
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."
    "eyJleHAiOjE3MDAwMDM2MDAsImlhdCI6MTcwMDAwMDAwMCwicHJvdmlkZXIiOiJndWVzdCIsInVpZCI6ImRldmljZS0wIiwidXNlIjoiaWQifQ."
    "nWX5yxbV-QP3LhlpE239wRJOkobG8Q6FglJV72L1Tmw";
// The middle part of kGuestToken, to be put behind other headers. The fixed signatures in the
// table were made over this exact text; if it changed, those rows would still be refused, but for
// a wrong signature and no longer for their header.
constexpr const char* kGuestPayload =
    "eyJleHAiOjE3MDAwMDM2MDAsImlhdCI6MTcwMDAwMDAwMCwicHJvdmlkZXIiOiJndWVzdCIsInVpZCI6ImRldmljZS0xIiwidXNlIjoiaWQifQ";

// Comparing whole strings pins down the order and spelling of the claims as well as the signature,
// since a different layout of the same JSON would be signed differently. A guest's payload carries
// no admin claim at all.
TEST(TokenFormat, IssuesTheKnownTokensByteForByte) {
    ManualTime clock(kIssuedMs);
    const TokenSigner signer(kSecret, clock);
    TokenClaims guest;
    guest.uid = "device-1";
    guest.provider = "guest";
    EXPECT_EQ(signer.issue(guest, 3600), kGuestToken);
    TokenClaims admin;
    admin.uid = "operator";
    admin.provider = "admin";
    admin.admin = true;
    admin.refresh = true;
    EXPECT_EQ(signer.issue(admin, 60), kAdminToken);
}

// One row of the table: a token, the clock time in milliseconds at which it is checked, and the
// expected outcome. token is a std::string because one row has a NUL byte inside it.
struct KnownToken {
    const char* name;
    std::string token;
    std::int64_t atMs;
    const char* error;  // nullptr: accepted
};

// Changes the last occurrence, which for the rows below lies in the signature; from must occur in
// token, as the index is not checked. Replacing the final 'w' (48, binary 110000) with 'x' (49,
// 110001) sets just a spare bit, and '+' is what standard base64 writes where the URL alphabet has
// '-'.
std::string replaced(std::string token, char from, char to) {
    token[token.rfind(from)] = to;
    return token;
}

constexpr const char* kUnparsable = "Could not parse auth token.";
constexpr const char* kExpired = "Auth token is expired";

// The time rows mark both edges: 3,599,999 ms after issue passes and 3,600,000 is expired, while a
// clock 60 seconds behind the issue time is tolerated and 61 is not. The length 5 in nulThenJunk
// is needed because a plain literal would end at its NUL, leaving the token unchanged and valid.
// Rows with a correct signature but odd claims check that signing alone does not make a token
// acceptable.
const KnownToken kKnownTokens[] = {
    {"guest", kGuestToken, kIssuedMs, nullptr},
    {"admin", kAdminToken, kIssuedMs, nullptr},
    {"signatureWithADash", kDevice0Token, kIssuedMs, nullptr},
    {"lastMillisecond", kGuestToken, kIssuedMs + 3'599'999, nullptr},
    {"atExpiry", kGuestToken, kIssuedMs + 3'600'000, kExpired},
    {"adminAfterAMinute", kAdminToken, kIssuedMs + 60'000, kExpired},
    {"withinTheClockSkew", kGuestToken, kIssuedMs - 60'000, nullptr},
    {"fromTheFuture", kGuestToken, kIssuedMs - 61'000, kUnparsable},
    {"signatureTampered", replaced(kGuestToken, 'S', 'T'), kIssuedMs, kUnparsable},
    {"signaturePadded", std::string(kGuestToken) + "=", kIssuedMs, kUnparsable},
    {"signatureInTheOtherAlphabet", replaced(kDevice0Token, '-', '+'), kIssuedMs, kUnparsable},
    {"signatureWithItsSpareBitsSet", replaced(kGuestToken, 'w', 'x'), kIssuedMs, kUnparsable},
    {"signatureCutShort", std::string(kGuestToken).substr(0, std::string(kGuestToken).size() - 1), kIssuedMs,
     kUnparsable},
    {"nulThenJunk", std::string(kGuestToken) + std::string("\0junk", 5), kIssuedMs, kUnparsable},
    {"algNone", std::string("eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0.") + kGuestPayload + ".", kIssuedMs,
     kUnparsable},
    {"algNoneWithOurSignature",
     std::string("eyJhbGciOiJub25lIiwidHlwIjoiSldUIn0.") + kGuestPayload + ".z4TJ6j2UfbNVblFh6SONUZ1uZsRPZCS733dE3P2STaw",
     kIssuedMs, kUnparsable},
    // Signed with the right secret under another algorithm.
    {"hs512",
     std::string("eyJhbGciOiJIUzUxMiIsInR5cCI6IkpXVCJ9.") + kGuestPayload +
         ".LXd-pznpqYAIqG1u5KaV610HGnjRalPjKVtYjXwp7iixNBYlG-Tnu6hNV1nEnnoYjPk4uRcQyxwXgOegluXivQ",
     kIssuedMs, kUnparsable},
    {"hs384",
     std::string("eyJhbGciOiJIUzM4NCIsInR5cCI6IkpXVCJ9.") + kGuestPayload +
         ".mykuxvOFKBPdWdMXoXqjkBYg13nhHbCfqrJ3EBTDjtCFAMjUYX7BhuPI5Q4agCNj",
     kIssuedMs, kUnparsable},
    // Signed with the right secret and algorithm, but not claims this server writes.
    {"noAlg",
     std::string("eyJ0eXAiOiJKV1QifQ.") + kGuestPayload + ".xk2G4f8mN84SwIbSadqZuLwQeVEeBA6iCuRVSaHkJwI",
     kIssuedMs, kUnparsable},
    {"iatAString",
     "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."
     "eyJleHAiOjE3MDAwMDM2MDAsImlhdCI6IjE3MDAwMDAwMDAiLCJwcm92aWRlciI6Imd1ZXN0IiwidWlkIjoiZGV2aWNlLTEiLCJ1c2UiOiJpZCJ9."
     "3uLEJoAAJtzbZQD9F6zFWmH-Pl4gke4q3aRTXeZiJVI",
     kIssuedMs, kUnparsable},
    {"noUid",
     "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."
     "eyJleHAiOjE3MDAwMDM2MDAsImlhdCI6MTcwMDAwMDAwMCwicHJvdmlkZXIiOiJndWVzdCIsInVzZSI6ImlkIn0."
     "RC1Sq6Dblcr_xyOcTFcXe0bK62NtDiy8YjUjJM9oh10",
     kIssuedMs, kUnparsable},
    {"uidNotAKey",
     "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."
     "eyJleHAiOjE3MDAwMDM2MDAsImlhdCI6MTcwMDAwMDAwMCwicHJvdmlkZXIiOiJndWVzdCIsInVpZCI6ImEvYiIsInVzZSI6ImlkIn0."
     "U_BE40twZFx1S1qUOJXGPCODI9GIoKFeyM7AiQgJJhk",
     kIssuedMs, kUnparsable},
    {"payloadAnArray",
     "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.WyJkZXZpY2UtMSJd.DeI6mHUgoZIjsXrdBpwUQnUl-ARCkcUkbjL-t-9Ux8E", kIssuedMs,
     kUnparsable},
};

class KnownTokenTest : public ::testing::TestWithParam<KnownToken> {};

TEST_P(KnownTokenTest, IsJudgedAsExpected) {
    const KnownToken& c = GetParam();
    ManualTime clock(c.atMs);
    auto verified = TokenSigner(kSecret, clock).verify(c.token);
    if (c.error == nullptr) {
        ASSERT_TRUE(verified.ok()) << verified.error().message;
        // Holds for each accepted row, as those tokens were all issued at kIssuedMs whatever time
        // they are checked at.
        EXPECT_EQ(verified->issuedAt, kIssuedMs / 1000);
        return;
    }
    ASSERT_FALSE(verified.ok());
    EXPECT_EQ(verified.error().status, 401);
    EXPECT_EQ(verified.error().message, c.error);
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Tokens, KnownTokenTest, ::testing::ValuesIn(kKnownTokens),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Secret, IsCreatedOncePrivateAndThenReused) {
    test::TempDir dir;
    // "sub" does not exist yet, so the call has to create the directory along with the file.
    const std::string path = (std::filesystem::path(dir.path()) / "sub" / "auth-secret").string();
    auto first = loadOrCreateSecret(path);
    ASSERT_TRUE(first.ok()) << first.error().message;
    EXPECT_GE(first->size(), 32u);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A new secret on each start would invalidate the tokens issued before it.
    EXPECT_EQ(loadOrCreateSecret(path).value(), *first);

    // The temporary stream closes at the end of this statement, so the five bytes are on disk
    // before the next load. A secret that is too short is an error and is not quietly replaced.
    std::ofstream(path, std::ios::trunc) << "tiny!";
    auto refused = loadOrCreateSecret(path);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message.find("tiny!"), std::string::npos)
        << "a secret never shows in a message";
}

}  // namespace
}  // namespace tavudb
