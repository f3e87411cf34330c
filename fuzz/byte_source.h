// Fuzz bytes read one at a time as the choices of a fuzz run: zeros once
// they run out. Shared by the fuzz targets that build their runs from bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console::fuzzing {

class ByteSource {
public:
    ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    int next() { return pos_ < size_ ? data_[pos_++] : 0; }
    int below(int n) { return n <= 1 ? 0 : next() % n; }
    // Two bytes, low first: 0 to 65535.
    int next16() { return next() | next() << 8; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace console::fuzzing
