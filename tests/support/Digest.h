#pragma once

#include <cstddef>
#include <cstdint>

namespace testsupport {

// FNV-1a over the bytes of everything fed to it: replay tests compare a long
// run against one recorded value, bit for bit.
class Digest {
public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
    }
    std::uint64_t value() const { return hash; }

private:
    std::uint64_t hash = 14695981039346656037ull;
};

} // namespace testsupport
