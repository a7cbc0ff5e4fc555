#include <elf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/HotUpdate/Assembly.h"
#include "Platform/HotUpdate/HotUpdateException.h"
#include "tests/support/EngineTestBase.h"

namespace {

using HotUpdate::Assembly;
using HotUpdate::HotUpdateError;
using HotUpdate::HotUpdateException;
using HotUpdate::Value;
using HotUpdate::ValueKind;
using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, not an error, which is why the first test
// asserts that the module has bytes.
Bytes ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class AssemblyTest : public TestSupport::EngineTestBase {
protected:
    // Read again for each test, since the framework builds a new fixture object every time.
    const Bytes module = ReadAll(GAME_MODULE_FILE);
};

TEST_F(AssemblyTest, FindsTypesAndMethodsByName) {
    ASSERT_FALSE(module.empty());
    const auto assembly = Assembly::Load(module);
    EXPECT_EQ(assembly->GetName(), "EngineGame");
    const HotUpdate::Type* type = assembly->GetType("GameManager");
    ASSERT_NE(type, nullptr);
    // Lookup is case-sensitive, and an unknown name gives null instead of an exception.
    EXPECT_EQ(assembly->GetType("gameManager"), nullptr);
    EXPECT_EQ(assembly->GetType("Missing"), nullptr);

    const HotUpdate::MethodInfo* createNew = type->GetMethod("CreateNew");
    ASSERT_NE(createNew, nullptr);
    EXPECT_EQ(createNew->ParameterKinds(),
              (std::vector<ValueKind>{ValueKind::Int, ValueKind::Int, ValueKind::String, ValueKind::String}));
    // Null doubles as the return kind of a method that gives no result.
    EXPECT_EQ(createNew->ReturnKind(), ValueKind::Null);
    EXPECT_EQ(
        type->GetMethod("CreateNew", {ValueKind::Int, ValueKind::Int, ValueKind::String, ValueKind::String}),
        createNew);
    // The kinds must match the whole parameter list; the first three of four are not enough.
    EXPECT_EQ(type->GetMethod("CreateNew", {ValueKind::Int, ValueKind::Int, ValueKind::String}), nullptr);
    EXPECT_EQ(type->GetMethod("Missing"), nullptr);
    EXPECT_EQ(type->GetMethod("LastCall")->ReturnKind(), ValueKind::String);
}

TEST_F(AssemblyTest, InvokesWithBoxedArgumentsAndReturnsTheBoxedResult) {
    // The pointer that Load returns is dropped at the end of this statement while the type stays
    // in use, so the test relies on the assembly being kept alive elsewhere.
    const HotUpdate::Type* type = Assembly::Load(module)->GetType("GameManager");
    EXPECT_EQ(type->GetMethod("LastCall")->Invoke({}), Value(""));
    EXPECT_TRUE(type->GetMethod("CreateNew")->Invoke({1005, 0, "a,b", "1;S1"}).IsNull());
    // The server argument itself holds a semicolon, so the text reads server=1;S1. The count is 1
    // although LastCall has run twice by now, so only CreateNew adds to it.
    EXPECT_EQ(type->GetMethod("LastCall")->Invoke({}).AsString(),
              "resVersion=1005;platform=0;launch=a,b;server=1;S1;calls=1");
}

TEST_F(AssemblyTest, ArgumentsThatDoNotFitAreRefusedBeforeTheCall) {
    const HotUpdate::Type* type = Assembly::Load(module)->GetType("GameManager");
    struct Case {
        const char* name;
        std::vector<Value> args;
        const char* message;
    };
    // One case each for a wrong count, a wrong kind and a null where a string is declared. The
    // message lists the declared kinds first, then the kinds that were passed.
    const Case cases[] = {
        {"too few",
         {1, 2, "a"},
         "ArgumentException: CreateNew(int, int, string, string) called with (int, int, string)"},
        {"wrong kind",
         {1, "2", "a", "b"},
         "ArgumentException: CreateNew(int, int, string, string) called with (int, string, string, string)"},
        {"null for a string",
         {1, 2, "a", Value()},
         "ArgumentException: CreateNew(int, int, string, string) called with (int, int, string, null)"},
    };
    for (const Case& c : cases) {
        try {
            type->GetMethod("CreateNew")->Invoke(c.args);
            // Reached only if Invoke did not throw.
            ADD_FAILURE() << c.name << ": invoked";
        } catch (const HotUpdateException& e) {
            EXPECT_EQ(e.Error(), HotUpdateError::ArgumentMismatch) << c.name;
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
    EXPECT_EQ(type->GetMethod("LastCall")->Invoke({}), Value("")) << "a refused call reached the game";
}

TEST_F(AssemblyTest, AnExceptionInsideTheModuleBecomesTheLoadersError) {
    const HotUpdate::Type* type = Assembly::Load(module)->GetType("GameManager");
    try {
        type->GetMethod("Fail")->Invoke({"the game broke"});
        ADD_FAILURE() << "no error";
    } catch (const HotUpdateException& e) {
        EXPECT_EQ(e.Error(), HotUpdateError::TargetInvocation);
        EXPECT_STREQ(e.what(), "TargetInvocationException: Fail threw std::runtime_error: the game broke");
    }
    // The module is still usable after its error.
    type->GetMethod("CreateNew")->Invoke({1, 2, "", ""});
    // The count is 1, so the earlier call to Fail was not counted.
    EXPECT_EQ(type->GetMethod("LastCall")->Invoke({}).AsString(),
              "resVersion=1;platform=2;launch=;server=;calls=1");
}

TEST_F(AssemblyTest, LoadingTheSameBytesAgainGivesAnIndependentCopy) {
    const auto first = Assembly::Load(module);
    first->GetType("GameManager")->GetMethod("CreateNew")->Invoke({1, 0, "x", ""});
    const auto second = Assembly::Load(module);
    EXPECT_NE(first, second);
    // The first copy has already recorded a call, yet this one still answers with empty text: the
    // two share no state.
    EXPECT_EQ(second->GetType("GameManager")->GetMethod("LastCall")->Invoke({}), Value(""));
    EXPECT_EQ(first->GetType("GameManager")->GetMethod("LastCall")->Invoke({}).AsString(),
              "resVersion=1;platform=0;launch=x;server=;calls=1");
    const auto& loaded = Assembly::GetLoadedAssemblies();
    ASSERT_EQ(loaded.size(), 2u);
    // The list keeps the order of loading.
    EXPECT_EQ(loaded[0], first);
    EXPECT_EQ(loaded[1], second);
}

// Loaded segments the dynamic loader would map but could not use: a code segment whose file
// bytes end early is zero-filled up to its memory size (the initialisers would run zeros), and a
// segment without read access holds structures the loader reads while it maps. The check refuses
// both before the loader maps anything.
struct SegmentEditCase {
    const char* name;
    bool (*edit)(Elf64_Phdr& segment);  // false: the segment is left as it is
    const char* ending;
    friend void PrintTo(const SegmentEditCase& c, std::ostream* os) { *os << c.name; }
};

class AssemblySegmentTest : public AssemblyTest, public testing::WithParamInterface<SegmentEditCase> {};

TEST_P(AssemblySegmentTest, IsRefusedBeforeTheLoaderMapsIt) {
    const SegmentEditCase& c = GetParam();
    Bytes bytes = module;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    bool edited = false;
    for (size_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr p;
        const size_t at = header.e_phoff + i * sizeof(Elf64_Phdr);
        std::memcpy(&p, bytes.data() + at, sizeof(p));
        if (p.p_type != PT_LOAD || !c.edit(p)) continue;
        std::memcpy(bytes.data() + at, &p, sizeof(p));
        edited = true;
    }
    ASSERT_TRUE(edited);
    try {
        Assembly::Load(bytes);
        ADD_FAILURE() << "loaded";
    } catch (const HotUpdateException& e) {
        EXPECT_EQ(e.Error(), HotUpdateError::BadImage);
        EXPECT_TRUE(std::string(e.what()).ends_with(c.ending)) << e.what();
    }
    EXPECT_TRUE(Assembly::GetLoadedAssemblies().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, AssemblySegmentTest,
    testing::Values(SegmentEditCase{"code cut short in the file",
                                    [](Elf64_Phdr& p) {
                                        if ((p.p_flags & PF_X) == 0) return false;
                                        p.p_filesz /= 2;
                                        return true;
                                    },
                                    " is code padded with zeros"},
                    SegmentEditCase{"the first segment unreadable",
                                    [](Elf64_Phdr& p) {
                                        if (p.p_offset != 0) return false;
                                        p.p_flags &= ~uint32_t{PF_R};
                                        return true;
                                    },
                                    " cannot be read"}));

struct BadBytesCase {
    const char* name;
    Bytes bytes;
    HotUpdateError error;
    // Only the start of the message is compared, because the text after it comes from the loader
    // and is not fixed here.
    std::string messageStart;
    // The test framework finds this by argument-dependent lookup and prints the case name instead
    // of dumping the bytes.
    friend void PrintTo(const BadBytesCase& c, std::ostream* os) { *os << c.name; }
};

class AssemblyBadBytesTest : public TestSupport::EngineTestBase,
                             public testing::WithParamInterface<BadBytesCase> {};

TEST_P(AssemblyBadBytesTest, FailsWithAClearErrorAndLoadsNothing) {
    const BadBytesCase& c = GetParam();
    try {
        Assembly::Load(c.bytes);
        ADD_FAILURE() << "loaded";
    } catch (const HotUpdateException& e) {
        EXPECT_EQ(e.Error(), c.error);
        // substr stops at the end of a short message, so one shorter than expected compares
        // unequal instead of throwing.
        EXPECT_EQ(std::string(e.what()).substr(0, c.messageStart.size()), c.messageStart) << e.what();
    }
    EXPECT_TRUE(Assembly::GetLoadedAssemblies().empty());
}

// Works on its own copy. A size above the input length would pad with zeros instead of cutting.
Bytes Truncated(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AssemblyBadBytesTest,
    testing::Values(BadBytesCase{"empty",
                                 {},
                                 HotUpdateError::BadImage,
                                 "BadImageFormatException: the bytes are not a module image (0 bytes)"},
                    BadBytesCase{"text",
                                 {'M', 'Z', 'x', 'y', 'z'},
                                 HotUpdateError::BadImage,
                                 "BadImageFormatException: the bytes are not a module image (5 bytes)"},
                    BadBytesCase{"only the magic",
                                 {0x7f, 'E', 'L', 'F'},
                                 HotUpdateError::BadImage,
                                 "BadImageFormatException: the module is not a well-formed shared object: the "
                                 "image is shorter than an ELF header"},
                    BadBytesCase{"a module cut short", Truncated(ReadAll(GAME_MODULE_FILE), 200),
                                 HotUpdateError::BadImage,
                                 "BadImageFormatException: the module is not a well-formed shared object: the "
                                 "program headers lie outside the image"},
                    BadBytesCase{"a library without the table", ReadAll(NO_TABLE_MODULE_FILE),
                                 HotUpdateError::MissingEntry,
                                 "BadImageFormatException: the module exports no HotUpdateModule"}));

}  // namespace
