// Conversion of the two catalogue records to and from their on-disk bytes.
// The link's category is a signed 16-bit little-endian integer; the text
// fields are copied byte for byte, without any character conversion.
#include "catalogue/records.hpp"

#include <algorithm>

namespace quorvel::catalogue {

namespace {

constexpr unsigned kByteBits = 8;
constexpr unsigned kByteMask = 0xFF;

static_assert(kLinkAddressOffset + kAddressWidth == kLinkRecordSize);
static_assert(kNameWidth == kCategoryRecordSize);

}  // namespace

std::array<char, kCategoryRecordSize> encode(const CategoryRecord& record) {
    std::array<char, kCategoryRecordSize> bytes{};
    std::copy(record.name.begin(), record.name.end(), bytes.begin());
    return bytes;
}

std::array<char, kLinkRecordSize> encode(const LinkRecord& record) {
    std::array<char, kLinkRecordSize> bytes{};
    std::copy(record.name.begin(), record.name.end(), bytes.begin());
    // The category is written low byte first whatever the host's order.
    const auto category = static_cast<std::uint16_t>(record.category);
    bytes[kLinkCategoryOffset] = static_cast<char>(category & kByteMask);
    bytes[kLinkCategoryOffset + 1] = static_cast<char>((category >> kByteBits) & kByteMask);
    std::copy(record.address.begin(), record.address.end(), bytes.begin() + kLinkAddressOffset);
    return bytes;
}

CategoryRecord decode_category(std::span<const char, kCategoryRecordSize> bytes) {
    CategoryRecord record;
    std::copy(bytes.begin(), bytes.end(), record.name.begin());
    return record;
}

LinkRecord decode_link(std::span<const char, kLinkRecordSize> bytes) {
    LinkRecord record;
    std::copy_n(bytes.begin(), kNameWidth, record.name.begin());
    record.category = link_category(bytes);
    std::copy_n(bytes.begin() + kLinkAddressOffset, kAddressWidth, record.address.begin());
    return record;
}

}  // namespace quorvel::catalogue
