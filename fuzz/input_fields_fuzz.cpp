// Random redirected standard input through the field reader: the bytes, read
// ahead in blocks of a size the first byte chooses, are taken field by field
// until the input is used up. Aborts when a field is longer than its bound,
// when what a field took differs from the rules below, when a byte is lost,
// taken twice or out of order, when the input is read again after its end
// within one field, or when an exhausted input yields anything but empty
// fields.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/input_fields.h"
#include "console/memory/memory_console.h"
#include "console/platform/input_read_ahead.h"
#include "fuzz/field_rules.h"

namespace {

using console::maxFieldLength;
using console::fuzzing::ExpectedField;
using console::fuzzing::expectedField;

// Standard input that is not a console, served from the fuzz bytes through
// the read-ahead as the platforms serve it: blocks of at most chunk bytes.
// A read after the one that reported the end, in the same field, is a read
// past the end.
class FuzzedInput final : public console::MemoryConsole {
public:
    FuzzedInput(const std::uint8_t* data, std::size_t size, std::size_t chunk)
        : data_(data), size_(size), chunk_(chunk) {
        inputIsConsole = false;
    }

    int readInputByte() override {
        const int byte = readAhead_.nextByte(readBlock, this);
        if (byte >= 0) ++handedOut;
        return byte;
    }
    void startField() { endsReported_ = 0; }

    std::size_t handedOut = 0;  // bytes the reader was given

private:
    static long readBlock(void* context, unsigned char* buffer, std::size_t capacity) {
        auto& input = *static_cast<FuzzedInput*>(context);
        if (input.offset_ == input.size_ && ++input.endsReported_ > 1) {
            std::fputs("field reader: read past the end of its input\n", stderr);
            std::abort();
        }
        std::size_t n = std::min({capacity, input.chunk_, input.size_ - input.offset_});
        for (std::size_t i = 0; i < n; ++i) buffer[i] = input.data_[input.offset_ + i];
        input.offset_ += n;
        return static_cast<long>(n);
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t chunk_;
    std::size_t offset_ = 0;
    int endsReported_ = 0;
    console::InputReadAhead readAhead_;
};

// The stream's position after the fields taken: the bytes handed out, less
// the one put back, which must be the next byte of the stream.
bool consumedSoFar(const FuzzedInput& input, const console::ConsoleState& cs, const std::uint8_t* s, std::size_t size,
                   std::size_t& consumed) {
    const int putBack = cs.inputSource.putBack;
    consumed = input.handedOut - (putBack >= 0 ? 1 : 0);
    return putBack < 0 || (consumed < size && s[consumed] == putBack);
}

void fail(const char* rule, std::size_t field) {
    std::fprintf(stderr, "field reader: %s (field %zu)\n", rule, field);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Blocks of 1 to 255 bytes, or whole blocks of the read-ahead.
    const std::size_t chunk = data[0] == 0 ? 4096 : data[0];
    const std::uint8_t* stream = data + 1;
    const std::size_t length = size - 1;

    FuzzedInput input(stream, length, chunk);
    console::ConsoleState cs(input);
    std::size_t consumed = 0;
    std::size_t fields = 0;
    while (consumed < length) {
        const ExpectedField expected = expectedField(stream, length, consumed);
        std::string target = "old";
        input.startField();
        console::nextInputField(cs, target);
        if (target.size() > static_cast<std::size_t>(maxFieldLength)) fail("field longer than its bound", fields);
        if (!consumedSoFar(input, cs, stream, length, consumed)) fail("put-back byte is not the next byte", fields);
        if (consumed != expected.end) fail("consumed other bytes than the rules take", fields);
        if (target != expected.target()) fail("field differs from the rules", fields);
        ++fields;
        if (fields > length) fail("a field that consumed nothing", fields);
    }
    // The exhausted input gives empty fields, and reads nothing more.
    for (int i = 0; i < 3; ++i) {
        std::string target = "old";
        input.startField();
        console::nextInputField(cs, target);
        if (!target.empty()) fail("field after the end is not empty", fields);
        if (!consumedSoFar(input, cs, stream, length, consumed) || consumed != length) {
            fail("bytes handed out after the end", fields);
        }
    }
    return 0;
}
