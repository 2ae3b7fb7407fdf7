// The header model: names, dimension counts, completion, ordering and the limits of an image.
#include "harlib/har_bookkeeping.hpp"
#include "harlib/header_name.hpp"
#include "harlib/header_rec.hpp"

#include <gtest/gtest.h>

namespace har {
namespace {

// Upper-cases, drops spaces, NULs and bytes outside printable ASCII, keeps the first four
// characters and pads with blanks: a\x7f\x80z gives AZ followed by two blanks, and an empty name
// gives four blanks.
TEST(NormHeaderName, KeepsPrintableUpperCasesAndPads) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"ab", "AB  "},     {" x y ", "XY  "}, {std::string("ab\0\0", 4), "AB  "},
        {"abcdef", "ABCD"}, {"", "    "},      {"a\x7f\x80z", "AZ  "},
        {"xxab", "XXAB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormHeaderName(c.in), c.out) << c.in;
}

// The count is 8 minus the lowest slot from 1 to 7 whose size is not 1, and 1 when all are 1: a 0
// in slot 6 gives 2, a 3 in slot 5 gives 3, and a 2 in slot 1 gives 7.
TEST(FindNDim, CountsFromFirstSizeOtherThanOne) {
    const struct {
        std::array<std::int32_t, 8> dims;
        std::int32_t ndim;
    } cases[] = {
        {{0, 1, 1, 1, 1, 1, 1, 1}, 1}, {{0, 1, 1, 1, 1, 1, 0, 3}, 2}, {{0, 1, 1, 1, 1, 3, 1, 4}, 3},
        {{0, 2, 1, 1, 1, 1, 1, 1}, 7}, {{0, 1, 1, 1, 1, 1, 1, 0}, 1},
    };
    for (const auto& c : cases) {
        auto n = FindNDim(c.dims);
        ASSERT_TRUE(n) << n.message();
        EXPECT_EQ(*n, c.ndim);
    }
    // A negative size is an error.
    auto bad = FindNDim({0, 1, 1, -1, 1, 1, 1, 1});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.message(), "Dimension < 0 [FindNDim]");
}

TEST(GetIntsExpected, CountsAndMessages) {
    // RE with SPSE and DL with FULL both expect 8 ints, and 1C expects 3; SPSE is not accepted for
    // 2I, and an unknown type gets the long multi-line message.
    EXPECT_EQ(*GetIntsExpected("RE", "SPSE"), 8);
    EXPECT_EQ(*GetIntsExpected("DL", "FULL"), 8);
    EXPECT_EQ(*GetIntsExpected("1C", "FULL"), 3);
    EXPECT_EQ(GetIntsExpected("2I", "SPSE").message(), "Unrecognized Storage Method: SPSE [GetIntsExpected]");
    EXPECT_EQ(GetIntsExpected("ZZ", "FULL").message(),
              "Unrecognized Data Type ZZ\n"
              "You may be able to read this data using a more recent version of this program.\n"
              "The Arrayscope option \"Ignore Bad Headers\" lets you see remaining good headers.\n"
              " [GetIntsExpected]");
}

// The lower-case name lets each completion case also check that the name is normalized to AB
// followed by two blanks.
HeaderRec Matrix(const char* type, std::int32_t dim1, std::int32_t dim2) {
    HeaderRec h;
    h.Name = "ab";
    h.HeadType = type;
    h.Dim1 = dim1;
    h.Dim2 = dim2;
    return h;
}

TEST(CompleteHeaderRecord, MatrixSizesGoToTheRightSlots) {
    const struct {
        const char* type;
        std::int32_t dim1, dim2;
        std::int32_t ndim, slot7, slot6;
        const char* text;
    } cases[] = {
        {"2R", 1, 1, 1, 1, 1, "1"},
        {"2I", 1, 25, 1, 25, 1, "25"},
        {"2I", 25, 1, 1, 25, 1, "25"},
        {"2I", 3, 4, 2, 3, 4, "3*4"},
    };
    // A size of 1 is dropped, so 1x25 and 25x1 both become a one-dimensional 25 in slot 7, while
    // 3x4 puts 3 in slot 7 and 4 in slot 6; 1x1 still counts as one dimension.
    for (const auto& c : cases) {
        HeaderRec h = Matrix(c.type, c.dim1, c.dim2);
        ASSERT_TRUE(CompleteHeaderRecord(&h));
        EXPECT_EQ(h.Dims[0], c.ndim);
        EXPECT_EQ(h.Dims[7], c.slot7);
        EXPECT_EQ(h.Dims[6], c.slot6);
        EXPECT_EQ(h.SizeText, c.text);
        EXPECT_EQ(h.SizeNumText, c.text);
        EXPECT_EQ(h.NumElms, std::int64_t(c.dim1) * c.dim2);
        EXPECT_EQ(h.Name, "AB  ");
    }
}

TEST(CompleteHeaderRecord, RealArraysUseSetNamesInSizeText) {
    HeaderRec h;
    // Control characters are removed from the name; in LongName the ends are trimmed and the inner
    // \x7f becomes a space, giving "some  text".
    h.Name = "\x01"
             "v1";
    h.LongName = "\t  some\x7f text  ";
    h.HeadType = "RL";
    h.Dims = {2, 1, 1, 1, 1, 1, 5, 3};
    // Completion turns RL into RE, reads the sizes from slot 7 down (3*5, 15 elements) and marks
    // each dimension's elements 'u'.
    ASSERT_TRUE(CompleteHeaderRecord(&h));
    EXPECT_EQ(h.HeadType, "RE");
    EXPECT_EQ(h.Name, "V1  ");
    EXPECT_EQ(h.LongName, "some  text");
    EXPECT_EQ(h.SizeText, "3*5");
    EXPECT_EQ(h.NumElms, 15);
    EXPECT_EQ(h.RE.acdim, 2);
    EXPECT_EQ(h.RE.RDelst[1], 'u');
    EXPECT_FALSE(h.RE.stknow);
    EXPECT_TRUE(h.RE.acdmkn);

    // A set name replaces its size only in SizeText, SizeNumText keeps the numbers, and an empty
    // LongName is filled from CoefName.
    h.SetNames[6] = "COM";
    h.LongName = "";
    h.RE.CoefName = "coef";
    ASSERT_TRUE(CompleteHeaderRecord(&h));
    EXPECT_EQ(h.SizeText, "3*COM");
    EXPECT_EQ(h.SizeNumText, "3*5");
    EXPECT_EQ(h.LongName, "coef");

    h.LongName = "?";
    ASSERT_TRUE(CompleteHeaderRecord(&h));
    EXPECT_EQ(h.LongName, " ");

    h.HeadType = "XY";
    EXPECT_EQ(CompleteHeaderRecord(&h).message(), "Unrecognized Header Type \"XY\" [CompleteHeaderRecord]");
    EXPECT_EQ(CompleteHeaderRecord(nullptr).message(), "Unexpected Nil Pointer [CompleteHeaderRecord]");
}

std::vector<std::string> Names(const HarFileRec& file) {
    std::vector<std::string> out;
    for (const auto& h : file.Headers)
        out.push_back(h->Name);
    return out;
}

// Headers holding only a name, enough for the ordering and name-check tests.
HarFileRec FileOf(const std::vector<std::string>& names) {
    HarFileRec file;
    for (const auto& n : names) {
        auto h = std::make_unique<HeaderRec>();
        h->Name = n;
        file.Headers.push_back(std::move(h));
    }
    return file;
}

// XX headers already at the front stay put; each later XX header is moved to just after that
// leading run, so they end up in reverse order of appearance, and the rest keep their order.
TEST(MoveXXFirst, MovesReservedHeadersAfterTheLeadingRun) {
    const struct {
        std::vector<std::string> in, out;
    } cases[] = {
        {{"XXCD", "BBBB", "XXAA", "AAAA", "XXZZ"}, {"XXCD", "XXZZ", "XXAA", "BBBB", "AAAA"}},
        {{"AAAA", "XXAA", "XXBB"}, {"XXBB", "XXAA", "AAAA"}},
        {{"AAAA", "BBBB"}, {"AAAA", "BBBB"}},
        {{"XXAA", "XXBB"}, {"XXAA", "XXBB"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        HarFileRec file = FileOf(c.in);
        MoveXXFirst(file);
        EXPECT_EQ(Names(file), c.out);
    }
}

// AddHeaderNil takes the header and empties the caller's pointer; at MaxHeaders it refuses and
// leaves the header with the caller, and it rejects a null pointer.
TEST(AddHeaderNil, TakesOverUpToTheLimit) {
    HarFileRec file;
    for (int i = 0; i < MaxHeaders; ++i) {
        auto h = std::make_unique<HeaderRec>();
        h->Name = "H";
        h->HeadType = "2I";
        h->Dim1 = h->Dim2 = 1;
        ASSERT_TRUE(AddHeaderNil(&file, h));
        ASSERT_FALSE(h);
    }
    auto extra = std::make_unique<HeaderRec>();
    extra->HeadType = "2I";
    auto st = AddHeaderNil(&file, extra);
    EXPECT_EQ(st.message(), "Too many headers: max is 10050 [AddHeaderNil]");
    EXPECT_TRUE(extra);
    EXPECT_EQ(file.NumHeaders(), MaxHeaders);
    HeaderPtr none;
    EXPECT_EQ(AddHeaderNil(&file, none).message(), "Unexpected Nil Pointer [AddHeaderNil]");
}

// The copy owns its matrix and strings, so later changes to the source do not reach it; the target
// pointer must be empty, and 2R is not a type CloneHeader accepts.
TEST(CloneHeader, CopiesOwnData) {
    HeaderPtr h = std::make_unique<HeaderRec>();
    h->Name = "RRR";
    h->HeadType = "RE";
    h->Dims = {1, 1, 1, 1, 1, 1, 1, 3};
    ASSERT_TRUE(AllocMat7(h->HeadMat, HeaderMat7Dims(*h)));
    h->HeadMat.values()[2] = 7.5f;
    ASSERT_TRUE(AllocPStrVec(h->SetElements[7], 3));
    h->SetElements[7][2] = "b";
    HeaderPtr copy;
    ASSERT_TRUE(CloneHeader(h.get(), copy));
    h->HeadMat.values()[2] = 1;
    h->SetElements[7][2] = "x";
    EXPECT_EQ(copy->HeadMat.values()[2], 7.5f);
    EXPECT_EQ(copy->SetElements[7][2], "b");
    EXPECT_EQ(CloneHeader(h.get(), copy).message(), "Expected Nil Pointer [CloneHeader]");
    HeaderPtr other;
    h->HeadType = "2R";
    EXPECT_EQ(CloneHeader(h.get(), other).message(), "Unrecognized Header Type \"2R\" [CloneHeader]");
}

// CheckHeaderName normalizes the name in place; an all-blank name is left empty, and XX names are
// refused as reserved.
TEST(CheckHeaderName, Messages) {
    const struct {
        std::string in, left, message;
    } cases[] = {
        {"ab", "AB  ", ""},
        {"  ", "", "Header must not be blank or all spaces"},
        {"A-B", "A-B ", "Header must only contain letters A-Z or digits 0-9"},
        {"XXAB", "XXAB", "Header names beginning with \"XX\" are reserved for TARNEX internal use"},
        {"a_@9", "A_@9", ""},
    };
    for (const auto& c : cases) {
        std::string name = c.in;
        auto st = CheckHeaderName(name);
        EXPECT_EQ(st.message(), c.message) << c.in;
        EXPECT_EQ(name, c.left) << c.in;
    }
}

// CheckHarFile succeeds and puts its findings in the string, empty when there are none; names
// clash after upper-casing, and an XX prefix is not reported here.
TEST(CheckHarFile, ReportsIllegalAndRepeatedNames) {
    const struct {
        std::vector<std::string> names;
        std::string findings;
    } cases[] = {
        {{"ab", "AB"}, "Header \"AB  \" appears twice, at positions 1 and 2"},
        {{"AAAA", "BBBB", "A-B"},
         "Header no 3, \"A-B \" is illegal: \r\nHeader must only contain letters A-Z or digits 0-9"},
        {{"xxab", "AAAA"}, ""},
        {{"xxab", "XXAB"}, "Header \"XXAB\" appears twice, at positions 1 and 2"},
    };
    for (const auto& c : cases) {
        HarFileRec file = FileOf(c.names);
        std::string findings;
        ASSERT_TRUE(CheckHarFile(file, findings));
        EXPECT_EQ(findings, c.findings);
    }
}

TEST(Bookkeeping, NewImageHoldsTheFourHeaders) {
    HarFilePtr file;
    ASSERT_TRUE(NewHarFile(file, "Prog", "1/2/26 10:00:00"));
    // A new image uses Fujitsu framing, stamps the date after "at " and starts the history with
    // one default line.
    EXPECT_TRUE(file->IsFujitsu);
    EXPECT_EQ(file->XXCD->StringRec[1], "at 1/2/26 10:00:00");
    EXPECT_EQ(file->XXCD->LenString, 70);
    EXPECT_EQ(file->XXCR->StringRec[1], "Prog");
    EXPECT_EQ(file->XXCR->StringRec[2], "HARFILE 4/Jan/2010");
    EXPECT_EQ(file->XXCP->LenString, 6);
    EXPECT_EQ(file->XXCP->StringRec[1], std::string(CompilerTag()));
    EXPECT_TRUE(CompilerTag() == "GCC" || CompilerTag() == "CLANG");
    EXPECT_EQ(file->XXCP->LongName, "compiler used to make EXE which created this file");
    ASSERT_EQ(file->XXHS->NumStrings, 1);
    EXPECT_EQ(file->XXHS->StringRec[1], "no previous history");

    const std::vector<std::string> lines = {"first", std::string(70, 'x')};
    // Added history lines are cut to 60 characters, so the 70 x's come back as 60.
    ASSERT_TRUE(AddHistoryLines(*file, lines));
    ASSERT_EQ(file->XXHS->NumStrings, 3);
    EXPECT_EQ(file->XXHS->StringRec[2], "first");
    EXPECT_EQ(file->XXHS->StringRec[3], std::string(60, 'x'));
    EXPECT_EQ(AddHistLine(nullptr, "x").message(), "UnExpected nil header [AddHistLine]");
}

} // namespace
} // namespace har
