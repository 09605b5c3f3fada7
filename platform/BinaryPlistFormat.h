#pragma once

// The object markers of the binary property-list format: the type in the high
// nibble, a count or size in the low one.
namespace platform::bplist {

enum Type : unsigned {
    SimpleType = 0x0, // null, false, true, fill
    IntType = 0x1,    // 2^n bytes, big-endian
    RealType = 0x2,   // 2^n bytes
    DateType = 0x3,   // always 8 bytes
    DataType = 0x4,
    AsciiStringType = 0x5,
    Utf16StringType = 0x6, // count in UTF-16 units
    UidType = 0x8,         // n + 1 bytes
    ArrayType = 0xA,
    SetType = 0xC,
    DictType = 0xD, // count pairs: keys first, then values
};

constexpr unsigned char FalseMarker = 0x08;
constexpr unsigned char TrueMarker = 0x09;
constexpr unsigned char DateMarker = 0x33;
// In the low nibble: the count follows as an integer object.
constexpr unsigned CountFollows = 0xF;

constexpr unsigned typeOf(unsigned char marker)
{
    return marker >> 4;
}

constexpr unsigned char marker(Type type, unsigned low)
{
    return static_cast<unsigned char>((unsigned(type) << 4) | (low & 0x0F));
}

} // namespace platform::bplist
