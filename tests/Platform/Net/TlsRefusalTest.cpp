/*
 * Sends one GET at a time through each client and checks what it ended with against loopback
 * servers that differ in certificate, trusted CA bundle or redirect target. Fetch turns either
 * client's result into an Ending, so one table row can be checked against both stacks with the
 * same expectations. The tests set routes and network settings before fetching, because a fetch
 * steps frames until the request is over. Hit counters on the servers then show whether a request
 * got through at all, which the client's own error text cannot prove.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/ServerCertificatePolicy.h"
#include "Platform/Net/HTTPRequest.h"
#include "Platform/Net/NetworkPump.h"
#include "Platform/Net/WebRequest.h"
#include "tests/Platform/Net/NetFixture.h"

// Both clients against servers whose certificates are wrong in one way each, and against
// redirects that leave https or the two web schemes: every one must fail before a byte of the
// answer is taken, whatever the process-wide certificate policy would say.

namespace {

using TestSupport::StepUntil;
using TestSupport::TestHttpsServer;
using TestSupport::TestRoute;

enum class Stack { Engine, Streaming };

const char* Name(Stack stack) { return stack == Stack::Engine ? "engine request" : "streaming client"; }

// What one GET ended with, on either stack.
struct Ending {
    // Derived differently on each stack: a non-zero response code for the engine request, a
    // non-null response for the streaming client. After a refused redirect the two therefore
    // disagree: the engine request still holds 302 and counts as answered.
    bool answered = false;
    // Stays 0 when there is no response, which is also the code the engine request reports for a
    // failure without an answer.
    long status = 0;
    std::string body;
    // The stack's error text (the engine request's error, the streaming client's exception).
    std::string error;
};

class TlsRefusalTest : public TestSupport::NetFixture {
protected:
    // Runs one GET to its end and gathers the outcome. The waits use EXPECT and not ASSERT,
    // because a gtest ASSERT can only return from a void function and this one returns an Ending.
    Ending Fetch(Stack stack, const std::string& url) {
        Ending ending;
        if (stack == Stack::Engine) {
            auto request = Net::WebRequest::Get(url);
            request->SendWebRequest();
            EXPECT_TRUE(StepUntil([&] { return request->isDone(); }));
            ending.error = request->error();
            ending.status = request->responseCode();
            ending.answered = ending.status != 0;
            // The text has to be taken before Dispose, after which the request no longer has a
            // download handler.
            if (request->downloadHandler() != nullptr) ending.body = request->downloadHandler()->text();
            request->Dispose();
            return ending;
        }
        int calls = 0;
        // The callback writes into ending and calls by reference, so it relies on running while
        // Fetch is still on the stack; the wait below keeps it there.
        auto request = Net::HTTPRequest::Create(url, [&](Net::HTTPRequest& r, Net::HTTPResponse* response) {
            ++calls;
            // Read ahead of the null check, since a failed request has no response and its
            // exception text is the only account of what happened.
            ending.error = r.Exception();
            ending.answered = response != nullptr;
            if (response == nullptr) return;
            ending.status = response->StatusCode();
            ending.body = response->DataAsText();
        });
        request->Send();
        EXPECT_TRUE(StepUntil([&] { return calls > 0; }));
        // The wait ends at the first call, so counting calls, rather than setting a flag, also
        // exposes a second one made within the same wait.
        EXPECT_EQ(calls, 1);
        return ending;
    }
};

TEST_F(TlsRefusalTest, EveryBadCertificateIsRefusedOnBothStacksEvenByAPolicyThatAcceptsAll) {
    // A policy that would take anything it is asked about: it must never be asked about a
    // certificate the verification found fault with.
    std::vector<Engine::ServerCertificateCheck> asked;
    // Records each check and accepts it. If a bad certificate were ever put to the policy, it
    // would show twice: as an entry in asked and as an answer where a refusal is expected.
    Engine::ServerCertificatePolicy::SetValidationCallback([&](const Engine::ServerCertificateCheck& check) {
        asked.push_back(check);
        return true;
    });
    using Certificate = TestHttpsServer::Certificate;
    // Each error is compared whole, so a row passes only if the certificate is refused for its own
    // reason. An expired certificate refused as self-signed would fail the test.
    const struct {
        const char* what;
        Certificate certificate;
        // Empty: the certificate is good and the answer is read.
        std::string error;
    } rows[] = {
        {"the test CA's certificate", Certificate::Trusted, ""},
        {"signed by an untrusted CA", Certificate::Rogue,
         "The server's certificate was refused: unable to get local issuer certificate"},
        {"expired", Certificate::Expired, "The server's certificate was refused: certificate has expired"},
        {"not yet valid", Certificate::NotYetValid,
         "The server's certificate was refused: certificate is not yet valid"},
        {"self-signed", Certificate::SelfSigned,
         "The server's certificate was refused: self-signed certificate"},
        {"naming another host", Certificate::WrongHost,
         "The server's certificate was refused: IP address mismatch"},
    };
    for (const auto& row : rows) {
        // The certificate is fixed when the server is built, so every row needs a server of its
        // own. That also starts each row's hit count afresh.
        TestHttpsServer tls(certificates, row.certificate);
        tls.SetRoute("/doc", TestRoute::Answer(200, "document"));
        for (Stack stack : {Stack::Engine, Stack::Streaming}) {
            SCOPED_TRACE(std::string(row.what) + " on the " + Name(stack));
            // Without this the streaming client's turn on the good row would see two checks, its
            // own and the engine request's, and the size test below would fail.
            asked.clear();
            const Ending ending = Fetch(stack, tls.Url("/doc"));
            EXPECT_EQ(ending.error, row.error);
            if (row.error.empty()) {
                EXPECT_TRUE(ending.answered);
                EXPECT_EQ(ending.status, 200);
                EXPECT_EQ(ending.body, "document");
                // Has to be an ASSERT, as the next lines index the first element. It also pins
                // down that a good certificate is still put to the policy, exactly once for each
                // request.
                ASSERT_EQ(asked.size(), 1u);
                EXPECT_EQ(asked[0].host, "127.0.0.1");
                EXPECT_EQ(asked[0].policyErrors, Engine::SslPolicyErrors::None);
            } else {
                EXPECT_FALSE(ending.answered);
                EXPECT_EQ(ending.body, "");
                EXPECT_TRUE(asked.empty());
            }
        }
        // A refused handshake never gets as far as a request.
        EXPECT_EQ(tls.Hits("/doc"), row.error.empty() ? 2 : 0) << row.what;
    }
    // Ten of the twelve fetches failed in the handshake; none of them may leave its transfer
    // behind in the pump.
    EXPECT_FALSE(Net::NetworkPump::Instance().HasTransfers());
}

TEST_F(TlsRefusalTest, TheHostNameIsCheckedForNamesAsWellAsAddresses) {
    // The trusted certificate names localhost too; the wrong-host one names neither.
    TestHttpsServer wrongHost(certificates, TestHttpsServer::Certificate::WrongHost);
    wrongHost.SetRoute("/doc", TestRoute::Answer(200, "document"));
    server->SetRoute("/doc", TestRoute::Answer(200, "document"));
    // Reaches the same loopback servers as Url does, but by name, so the certificate is matched
    // against a host name instead of an IP address. That is why the refusal reads "hostname
    // mismatch" here and "IP address mismatch" in the certificate table.
    const auto byName = [](int port) { return "https://localhost:" + std::to_string(port) + "/doc"; };
    for (Stack stack : {Stack::Engine, Stack::Streaming}) {
        SCOPED_TRACE(Name(stack));
        // The good server comes first on each stack, showing that localhost resolves and is
        // accepted, so the refusal that follows can only concern the certificate.
        EXPECT_EQ(Fetch(stack, byName(server->port())).body, "document");
        const Ending refused = Fetch(stack, byName(wrongHost.port()));
        EXPECT_FALSE(refused.answered);
        EXPECT_EQ(refused.error, "The server's certificate was refused: hostname mismatch");
    }
    EXPECT_EQ(wrongHost.Hits("/doc"), 0);
}

TEST_F(TlsRefusalTest, ACaBundleThatDoesNotHoldTheTestCaRefusesItsServer) {
    server->SetRoute("/doc", TestRoute::Answer(200, "document"));
    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before its path is handed to the table.
    const auto write = [&](const char* name, const std::string& text) {
        const std::filesystem::path file = folder / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    };
    // Two kinds of failure are told apart. A bundle that loads but lacks the test CA fails while
    // the server's certificate is verified; a bundle that cannot be loaded fails with "error
    // setting certificate".
    const struct {
        const char* what;
        std::string bundle;
        std::string error;
    } rows[] = {
        {"the system's store", "",
         "The server's certificate was refused: unable to get local issuer certificate"},
        {"a missing file", (folder / "absent.pem").string(), "error setting certificate"},
        {"an empty file", write("empty.pem", ""), "error setting certificate"},
        {"a file that is no certificate", write("garbage.pem", "not a certificate\n"),
         "error setting certificate"},
        {"another certificate", certificates.selfSignedCertificate.string(),
         "The server's certificate was refused: unable to get local issuer certificate"},
    };
    for (const auto& row : rows) {
        Net::NetSettings settings;
        settings.caBundlePath = row.bundle;
        // Replaces the bundle path set by the fixture's constructor, so from the first row on the
        // server's real CA is no longer the configured one.
        Net::NetSettings::Set(settings);
        for (Stack stack : {Stack::Engine, Stack::Streaming}) {
            SCOPED_TRACE(std::string(row.what) + " on the " + Name(stack));
            const Ending ending = Fetch(stack, server->Url("/doc"));
            EXPECT_FALSE(ending.answered);
            // A search and not an equality, because the rows for unloadable bundles hold only part
            // of the message.
            EXPECT_NE(ending.error.find(row.error), std::string::npos) << ending.error;
        }
    }
    EXPECT_EQ(server->Hits("/doc"), 0);
}

TEST_F(TlsRefusalTest, RedirectsStayOnTheWebSchemesAndNeverLeaveHttps) {
    TestHttpsServer plain;
    TestHttpsServer expired(certificates, TestHttpsServer::Certificate::Expired);
    // The fixture's server and the expired one share the path /target but have different bodies,
    // so a body shows which of them answered.
    server->SetRoute("/target", TestRoute::Answer(200, "secure"));
    plain.SetRoute("/plain", TestRoute::Answer(200, "plain"));
    expired.SetRoute("/target", TestRoute::Answer(200, "expired"));
    const struct {
        const char* what;
        // The first server and its redirect.
        TestHttpsServer* from;
        // Sent as the Location header exactly as written, so a row can name schemes that no test
        // server speaks.
        std::string location;
        // Empty: the redirect is followed and "body" read.
        std::string error;
        std::string body;
    } rows[] = {
        {"http to https", &plain, server->Url("/target"), "", "secure"},
        {"https to https", server.get(), server->Url("/target"), "", "secure"},
        {"https to http", server.get(), plain.Url("/plain"), "Protocol \"http\" not supported", ""},
        {"https to https with an expired certificate", server.get(), expired.Url("/target"),
         "The server's certificate was refused: certificate has expired", ""},
        {"http to https and back to http", &plain, server->Url("/down"),
         "A redirect from https to http was refused", ""},
        {"https to ftp", server.get(), "ftp://127.0.0.1:1/x", "Protocol \"ftp\" not supported", ""},
        {"http to ftp", &plain, "ftp://127.0.0.1:1/x", "Protocol \"ftp\" not supported", ""},
        {"https to file", server.get(), "file:///etc/hostname", "Protocol \"file\" not supported", ""},
        {"http to file", &plain, "file:///etc/hostname", "Protocol \"file\" not supported", ""},
        {"https to gopher", server.get(), "gopher://127.0.0.1:1/x", "Protocol \"gopher\" not supported", ""},
        {"http to dict", &plain, "dict://127.0.0.1:1/x", "Protocol \"dict\" not supported", ""},
        {"http to an unknown scheme", &plain, "nosuch://127.0.0.1/x", "Unsupported URL scheme", ""},
    };
    // The middle hop of the row that goes back to http: the plain server redirects to /down over
    // https, and /down redirects to /plain over http. The first hop is allowed and the second
    // refused, with a different text from a chain that starts on https.
    server->SetRoute("/down", TestRoute::Answer(302).Header("Location", plain.Url("/plain")));
    int row = 0;
    for (const auto& r : rows) {
        // The rows share two servers, so each gets its own path: row 0 uses /redirect0, row 1
        // /redirect1. A shared path would have its route set again by every row.
        const std::string path = "/redirect" + std::to_string(row++);
        r.from->SetRoute(path, TestRoute::Answer(302).Header("Location", r.location));
        for (Stack stack : {Stack::Engine, Stack::Streaming}) {
            SCOPED_TRACE(std::string(r.what) + " on the " + Name(stack));
            const Ending ending = Fetch(stack, r.from->Url(path));
            if (r.error.empty()) {
                EXPECT_EQ(ending.error, "");
                EXPECT_EQ(ending.status, 200);
                EXPECT_EQ(ending.body, r.body);
            } else {
                EXPECT_NE(ending.error.find(r.error), std::string::npos) << ending.error;
                EXPECT_EQ(ending.body, "");
                // The engine request keeps the redirect's status; the streaming client has no response.
                if (stack == Stack::Engine)
                    EXPECT_EQ(ending.status, 302);
                else
                    EXPECT_FALSE(ending.answered);
            }
        }
    }
    // Nothing was fetched over plain http after https, nor from the expired server.
    EXPECT_EQ(plain.Hits("/plain"), 0);
    // Both stacks may reach the redirect to this server, but the handshake has to fail before
    // /target is asked for.
    EXPECT_EQ(expired.Hits("/target"), 0);
}

}  // namespace
