// Our declarations of the VST3 ABI (x86-64 Linux, SDK 3.8), written from the public interface
// documentation: base types, result codes, interface identifiers and FUnknown.
//
// Naming: everything lives in namespace `vst3`. Interfaces, structs, members and constants keep
// their published names (`vst3::IComponent::getBusCount`, `vst3::kResultOk`): they are the ABI.
//
// Interfaces are C++ classes with pure virtual functions in the published order and nothing
// else: no virtual destructor (it would add vtable slots), no data. On Linux the calling
// convention is the platform's default and structs use natural alignment (no packing pragma).
// Implementations must not throw: every override is `noexcept` in spirit, and the wrapper
// catches what could escape. tests/vst3/abi_test.cpp pins every identifier, vtable slot, size
// and offset to the published ABI.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace vst3 {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using TBool = uint8;
using tresult = int32;
using FIDString = const char8*;  // zero-terminated ASCII id
using String128 = TChar[128];    // UTF-16, zero-terminated within 128 code units
using TUID = char[16];           // a 16-byte interface or class identifier

// Result codes on non-COM platforms (Linux, macOS).
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;

// An identifier as bytes, in the order a TUID holds them.
using Uid = std::array<uint8, 16>;

// The published four-word form of an identifier, laid out as Linux stores it: each 32-bit word
// most significant byte first (Windows stores the first three parts little-endian, as a GUID).
constexpr Uid inline_uid(uint32 l1, uint32 l2, uint32 l3, uint32 l4) noexcept {
    Uid u{};
    const uint32 words[4] = {l1, l2, l3, l4};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b) u[w * 4 + b] = static_cast<uint8>(words[w] >> (24 - 8 * b));
    return u;
}

// True when the 16 bytes at `id` equal `uid`. [thread-safe]
inline bool uid_equals(const char* id, const Uid& uid) noexcept {
    return id != nullptr && std::memcmp(id, uid.data(), uid.size()) == 0;
}

// The root of every interface: identity and reference counting.
class FUnknown {
  public:
    static constexpr Uid iid = inline_uid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    // The object as interface `iid` with a reference added, or kNoInterface and null. [thread-safe]
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    // New reference count. [thread-safe]
    virtual uint32 addRef() = 0;
    // New reference count; 0 destroys the object. [thread-safe]
    virtual uint32 release() = 0;
};

}  // namespace vst3
