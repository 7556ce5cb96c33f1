// The two catalogue files opened side by side, with record operations that
// speak in decoded records rather than bytes.
#include "catalogue/catalogue.hpp"

#include <vector>

namespace quorvel::catalogue {

Catalogue::Catalogue(const std::filesystem::path& directory, RecordFile::Access access)
    // The members are declared in this order, so the category file is
    // opened (or created) first and a failure there leaves grec.dat alone.
    : categories_(directory / kCategoryFileName, kCategoryRecordSize, access),
      links_(directory / kLinkFileName, kLinkRecordSize, access) {}

CategoryRecord Catalogue::read_category(double number) {
    std::array<char, kCategoryRecordSize> bytes{};
    categories_.read(number, bytes);
    return decode_category(bytes);
}

void Catalogue::write_category(double number, const CategoryRecord& record) {
    categories_.write(number, encode(record));
}

LinkRecord Catalogue::read_link(double number) {
    std::array<char, kLinkRecordSize> bytes{};
    links_.read(number, bytes);
    return decode_link(bytes);
}

void Catalogue::write_link(double number, const LinkRecord& record) {
    links_.write(number, encode(record));
}

void Catalogue::write_links(double first, std::span<const LinkRecord> links) {
    std::vector<char> bytes;
    bytes.reserve(links.size() * kLinkRecordSize);
    for (const LinkRecord& link : links) {
        const auto record = encode(link);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    links_.write_records(first, bytes);
}

void Catalogue::append_link(const LinkRecord& record) {
    links_.append(encode(record));
}

void Catalogue::close() {
    categories_.close();
    links_.close();
}

}  // namespace quorvel::catalogue
