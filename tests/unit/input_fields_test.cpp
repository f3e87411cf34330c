/*
 * Checks how the next input field is cut, first from a typed console line held in the console
 * state and then from redirected standard input. Line cases set the text, take one field and
 * compare both the field and what is left from the read position. Stream cases use a helper whose
 * in-memory console hands out the given bytes, one field per call. Together they fix blank
 * trimming, quoting, commas, each kind of line ending, the put-back byte and the 4096-byte field
 * limit.
 */
#include <gtest/gtest.h>

#include "console/input_fields.h"
#include "console/memory/memory_console.h"

namespace {

using console::ConsoleState;
using console::InputSource;
using console::MemoryConsole;

// One typed console line: the field taken and what is left unread.
struct TypedLine {
    const char* name;
    std::string line;
    std::string field;
    std::string unread;
};

// Lets test output name each case by its name field instead of printing the struct's bytes.
void PrintTo(const TypedLine& typed, std::ostream* out) { *out << typed.name; }

class ConsoleLineFields : public ::testing::TestWithParam<TypedLine> {};

TEST_P(ConsoleLineFields, FirstFieldAndUnreadRest) {
    MemoryConsole platform;
    ConsoleState cs(platform);
    cs.inputSource.kind = InputSource::Kind::consoleLine;
    cs.inputSource.lineText = GetParam().line;
    // The field starts non-empty, so the Empty case also shows that the call replaces what the
    // string held rather than appending to it.
    std::string field = "previous";
    console::nextInputField(cs, field);
    EXPECT_EQ(field, GetParam().field);
    EXPECT_EQ(cs.inputSource.lineText.substr(cs.inputSource.readPos), GetParam().unread);
}

// Leading blanks go but trailing ones stay, a comma ends an unquoted field, and quotes keep commas
// and drop the blanks around them. Text after a closing quote is left unread, and a quote inside a
// field is kept as a character.
INSTANTIATE_TEST_SUITE_P(
    TypedLines, ConsoleLineFields,
    ::testing::Values(TypedLine{"Plain", "Boise", "Boise", ""},
                      TypedLine{"BlanksAround", "  Boise  ", "Boise  ", ""},
                      TypedLine{"Comma", "Saint Paul, Minnesota", "Saint Paul", " Minnesota"},
                      TypedLine{"Quoted", "\"Boise\"", "Boise", ""},
                      TypedLine{"QuotedComma", "\"Carson, City\"", "Carson, City", ""},
                      TypedLine{"QuotedWithBlanksAround", "  \"Boise\"  ", "Boise", ""},
                      TypedLine{"TextAfterClosingQuote", "\"Boise\"x", "Boise", "x"},
                      TypedLine{"UnclosedQuote", "\"Boise", "Boise", ""},
                      TypedLine{"QuoteInside", "Bo\"ise", "Bo\"ise", ""},
                      TypedLine{"LeadingComma", ",Boise", "", "Boise"},
                      TypedLine{"Empty", "", "", ""},
                      TypedLine{"OnlyBlanks", "   ", "", ""},
                      TypedLine{"BlanksAndCommaAfterQuote", "\"Boise\"  , Ohio", "Boise", " Ohio"},
                      TypedLine{"LeadingTabsBeforeQuote", "\t \"Boise\"", "Boise", ""},
                      TypedLine{"Byte255", "Bo\xffse", "Bo\xffse", ""},
                      TypedLine{"TrailingBlankKept", "Boise ", "Boise ", ""}),
    [](const ::testing::TestParamInfo<TypedLine>& info) { return info.param.name; });

TEST(ConsoleLineFields, FieldIsCutAt4096BytesAndTheRestStaysUnread) {
    MemoryConsole platform;
    ConsoleState cs(platform);
    cs.inputSource.kind = InputSource::Kind::consoleLine;
    cs.inputSource.lineText = std::string(4096, 'a');
    std::string field;
    console::nextInputField(cs, field);
    // A line of exactly 4096 bytes is taken whole.
    EXPECT_EQ(field.size(), 4096u);

    cs.inputSource.lineText = std::string(4096, 'a') + "bc";
    // The read position is reset by hand because the earlier call moved it to the end of the first
    // line.
    cs.inputSource.readPos = 0;
    console::nextInputField(cs, field);
    EXPECT_EQ(field, std::string(4096, 'a'));
    // With 4098 bytes the field stops at 4096, and the two extra bytes stay unread for the next
    // field.
    EXPECT_EQ(cs.inputSource.lineText.substr(cs.inputSource.readPos), "bc");
}

// Standard input as the source: fields run on from one input statement to
// the next, with the put-back byte carried over.
struct StreamFields {
    MemoryConsole platform;
    ConsoleState cs{platform};
    explicit StreamFields(std::string bytes) {
        // With input not a console, fields come from these standard input bytes instead of a typed
        // line.
        platform.inputIsConsole = false;
        platform.stdinBytes = std::move(bytes);
        cs.inputSource.kind = InputSource::Kind::stream;
    }
    std::string next() {
        std::string field = "previous";
        console::nextInputField(cs, field);
        return field;
    }
};

TEST(StreamFields, LineEndingsOfEveryKindEndAField) {
    StreamFields lf("Boise\nColumbus\n");
    EXPECT_EQ(lf.next(), "Boise");
    EXPECT_EQ(lf.next(), "Columbus");
    EXPECT_EQ(lf.next(), "");

    StreamFields crlf("Boise\r\nColumbus\r\n\r\nDover");
    EXPECT_EQ(crlf.next(), "Boise");
    EXPECT_EQ(crlf.next(), "Columbus");
    // The empty line between two CRLFs gives an empty field before Dover.
    EXPECT_EQ(crlf.next(), "");
    EXPECT_EQ(crlf.next(), "Dover");
    EXPECT_EQ(crlf.next(), "");

    StreamFields cr("Boise\rColumbus\r");
    EXPECT_EQ(cr.next(), "Boise");
    EXPECT_EQ(cr.next(), "Columbus");
    EXPECT_EQ(cr.next(), "");  // the carriage return was the last byte
}

TEST(StreamFields, CommasAnswerTwoQuestionsAndLeadingBlanksGo) {
    StreamFields stream("Montgomery, Juneau\n\tPhoenix");
    // The comma ends the first field and the blank after it is dropped. The tab at the start of
    // the next line goes the same way.
    EXPECT_EQ(stream.next(), "Montgomery");
    EXPECT_EQ(stream.next(), "Juneau");
    EXPECT_EQ(stream.next(), "Phoenix");
    EXPECT_EQ(stream.next(), "");
}

TEST(StreamFields, PutBackByteCarriesOverToTheNextField) {
    // After the closing quote the follower 'x' is put back and starts the
    // next field; after a lone CR the next byte is put back likewise.
    StreamFields quoted("\"Boise\"x,y");
    EXPECT_EQ(quoted.next(), "Boise");
    EXPECT_EQ(quoted.next(), "x");
    EXPECT_EQ(quoted.next(), "y");

    StreamFields bareCr("Boise\rDover\n");
    EXPECT_EQ(bareCr.next(), "Boise");
    EXPECT_EQ(bareCr.next(), "Dover");
}

TEST(StreamFields, TabsAreBlanksInsideAndAroundAField) {
    StreamFields stream("\t Salt\tLake\t\nx");
    // The leading tab and space are dropped, while the tabs inside and at the end are kept.
    EXPECT_EQ(stream.next(), "Salt\tLake\t");
    EXPECT_EQ(stream.next(), "x");
}

TEST(StreamFields, ZeroByteEndsWhatIsKeptButNotTheField) {
    StreamFields stream(std::string("Bo\0ise,Dover", 12));
    // The bytes after the zero are read up to the comma but not kept, so the field is Bo and Dover
    // starts a fresh field.
    EXPECT_EQ(stream.next(), "Bo");
    EXPECT_EQ(stream.next(), "Dover");
}

TEST(StreamFields, HighBytesAreOrdinaryCharacters) {
    std::string bytes;
    for (int b = 128; b <= 255; ++b) bytes.push_back(static_cast<char>(b));
    // All 128 high bytes form one field, and the lone 0xFF after the newline is read as a
    // character, not as the end of input.
    StreamFields stream(bytes + "\n" + "\xff");
    EXPECT_EQ(stream.next(), bytes);
    EXPECT_EQ(stream.next(), "\xff");
    EXPECT_EQ(stream.next(), "");
}

TEST(StreamFields, LongLineGivesBoundedFieldsAndLosesNothingAfterIt) {
    // A 10 MB line with no comma: each field is the next 4096 bytes; the
    // following line is read intact.
    const std::size_t length = 10u * 1024u * 1024u;
    std::string bytes(length, 'q');
    bytes += "\nBoise\n";
    StreamFields stream(std::move(bytes));
    std::size_t consumed = 0;
    std::string field;
    for (;;) {
        field = stream.next();
        ASSERT_LE(field.size(), 4096u);
        // The loop stops at the first field that is empty or not all 'q'. Once exactly the line's
        // length has been taken, the next field must be Boise, which shows that the newline after
        // the long line was not lost.
        if (field != std::string(field.size(), 'q') || field.empty()) break;
        consumed += field.size();
        if (consumed == length) {
            field = stream.next();
            break;
        }
    }
    EXPECT_EQ(consumed, length);
    EXPECT_EQ(field, "Boise");
}

TEST(StreamFields, ExhaustedStreamGivesEmptyFields) {
    StreamFields stream("");
    // Each further call on the exhausted stream still gives an empty field.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stream.next(), "");
}

}  // namespace
