/*
 * Builds small metadata images and checks them in two stages. The first stage reads an image and
 * tests its form, breaking a good one byte by byte. The second loads images through the runtime
 * call, where the mode decides what happens when an assembly name comes up again. The loaded names
 * are static state, so these tests need that list to be empty at the start.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/HotUpdate/MetadataImage.h"
#include "Platform/HotUpdate/RuntimeApi.h"
#include "tests/support/EngineTestBase.h"

namespace {

using HotUpdate::HomologousImageMode;
using HotUpdate::LoadImageErrorCode;
using HotUpdate::MetadataImage;
using HotUpdate::RuntimeApi;
using Bytes = std::vector<uint8_t>;

Bytes Image(const std::string& name, const std::string& payload) {
    return MetadataImage::Write(name, Bytes(payload.begin(), payload.end()));
}

// Changes a copy, so the shared good image stays intact. at() throws on an index outside the image
// instead of writing past it.
Bytes With(Bytes bytes, size_t index, uint8_t value) {
    bytes.at(index) = value;
    return bytes;
}

struct FormCase {
    const char* name;
    Bytes image;
    LoadImageErrorCode code;
    friend void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }
};

class MetadataImageFormTest : public testing::TestWithParam<FormCase> {};

TEST_P(MetadataImageFormTest, ChecksTheForm) {
    // A null output asks for the check alone.
    EXPECT_EQ(MetadataImage::Read(GetParam().image, nullptr), GetParam().code);
}

const Bytes kGood = Image("Runtime.Core", "tables");

// The indexes follow the layout of the good image: version at 4, name length at 6 and 7, name from
// 8. The name Runtime.Core has 12 letters, so the payload length starts at 20. A different name
// would move that field and make the last case change other bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, MetadataImageFormTest,
    testing::Values(
        FormCase{"well formed", kGood, LoadImageErrorCode::OK},
        FormCase{"empty payload", Image("A", ""), LoadImageErrorCode::OK},
        FormCase{"empty block", {}, LoadImageErrorCode::BAD_IMAGE_FORMAT},
        FormCase{"wrong magic", With(kGood, 0, 'X'), LoadImageErrorCode::BAD_IMAGE_FORMAT},
        FormCase{"other format version", With(kGood, 4, 2), LoadImageErrorCode::UNSUPPORTED_VERSION},
        FormCase{"empty name", With(With(kGood, 6, 0), 7, 0), LoadImageErrorCode::BAD_IMAGE_FORMAT},
        FormCase{"name past the end", With(kGood, 7, 0xff), LoadImageErrorCode::BAD_IMAGE_FORMAT},
        FormCase{"control character in the name", With(kGood, 8, '\n'), LoadImageErrorCode::BAD_IMAGE_FORMAT},
        FormCase{"payload cut short", Bytes(kGood.begin(), kGood.end() - 1),
                 LoadImageErrorCode::BAD_IMAGE_FORMAT},
        FormCase{"bytes after the payload",
                 [] {
                     // The payload must end exactly where the image ends, so even one extra zero
                     // byte is refused.
                     Bytes b = kGood;
                     b.push_back(0);
                     return b;
                 }(),
                 LoadImageErrorCode::BAD_IMAGE_FORMAT},
        FormCase{"payload length near 4 GiB", With(With(kGood, 20, 0xff), 23, 0xff),
                 LoadImageErrorCode::BAD_IMAGE_FORMAT}));

TEST(MetadataImageTest, ReadGivesBackNameAndPayload) {
    MetadataImage image;
    // An assertion, because the name and payload mean nothing after a failed read.
    ASSERT_EQ(MetadataImage::Read(kGood, &image), LoadImageErrorCode::OK);
    EXPECT_EQ(image.AssemblyName(), "Runtime.Core");
    EXPECT_EQ(image.Payload(), (Bytes{'t', 'a', 'b', 'l', 'e', 's'}));
}

class RuntimeApiTest : public TestSupport::EngineTestBase {};

TEST_F(RuntimeApiTest, SupersetModeReplacesAnEarlierImageOfTheSameAssembly) {
    EXPECT_EQ(RuntimeApi::LoadMetadataForAOTAssembly(Image("A", "1"), HomologousImageMode::SuperSet),
              LoadImageErrorCode::OK);
    EXPECT_EQ(RuntimeApi::LoadMetadataForAOTAssembly(Image("B", "1"), HomologousImageMode::SuperSet),
              LoadImageErrorCode::OK);
    EXPECT_EQ(RuntimeApi::LoadMetadataForAOTAssembly(Image("A", "2"), HomologousImageMode::SuperSet),
              LoadImageErrorCode::OK);
    // Three loads leave two names: the second image for A took the place of the first.
    EXPECT_EQ(RuntimeApi::LoadedMetadataAssemblies(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(RuntimeApiTest, ConsistentModeLoadsAnAssemblyOnce) {
    EXPECT_EQ(RuntimeApi::LoadMetadataForAOTAssembly(Image("A", "1"), HomologousImageMode::Consistent),
              LoadImageErrorCode::OK);
    // The payload differs, but the name alone decides that the assembly is already loaded.
    EXPECT_EQ(RuntimeApi::LoadMetadataForAOTAssembly(Image("A", "2"), HomologousImageMode::Consistent),
              LoadImageErrorCode::HOMOLOGOUS_ASSEMBLY_HAS_LOADED);
}

TEST_F(RuntimeApiTest, RefusesAnUnknownModeAndABadImageWithoutLoadingAnything) {
    // The image is good, so only the mode value can cause the refusal.
    EXPECT_EQ(RuntimeApi::LoadMetadataForAOTAssembly(kGood, static_cast<HomologousImageMode>(2)),
              LoadImageErrorCode::INVALID_HOMOLOGOUS_MODE);
    EXPECT_EQ(RuntimeApi::LoadMetadataForAOTAssembly(With(kGood, 0, 0), HomologousImageMode::SuperSet),
              LoadImageErrorCode::BAD_IMAGE_FORMAT);
    EXPECT_TRUE(RuntimeApi::LoadedMetadataAssemblies().empty());
}

}  // namespace
